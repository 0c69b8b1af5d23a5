#pragma once
// The page-building pieces the utility wizards share: a page of the page control, a wrapped label on
// it, the establishment combo, the choices' panel moved onto a page.
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

#include "framework/ui/typed_combo.h"

namespace qor::torvane::wizards::pages {

QWidget* Page(QTabWidget* pc);
QLabel* Texte(QWidget* page, const QString& texte);
// A combo of ETABLISSEMENT_ID - PATRONYME rows, searched without regard to case.
TCComboBox* ListeEtablissements(QWidget* parent);
void Placer(QWidget* panneau, QWidget* page, bool actif);
// Selects the item of that establishment; false when the list has none.
bool Choisir(TCComboBox* cb, const QString& id);

}  // namespace qor::torvane::wizards::pages
