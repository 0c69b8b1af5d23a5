/*
 * Builds the frame of a history dialog: a tab bar that picks the side, above one tree and one
 * detail grid shared by both sides. The constructor records each tab's side in cotes_ as it adds
 * the tab, and Cote() and ChoisirCote() translate between tab index and side through that vector.
 * No signal is connected here, so a derived class connects the tabs, tree and buttons and loads
 * the first data itself.
 */
#include "vavuv/closing/ui/side_history.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vavuv/closing/periodic_statements.h"

namespace qor::vavuv::closing {

TfrmHistoriqueCotes::TfrmHistoriqueCotes(QWidget* parent, int typeHabilitation, const QString& titreArbre) : QDialog(parent) {
    resize(900, 520);
    auto* l = new QVBoxLayout(this);
    pcDocument = new QTabWidget(this);
    // Each addTab goes with one push_back, so tab i has its side in cotes_[i]. Type 2 passes both
    // tests: tab 0 is cpAvances and tab 1 is cpRecettes.
    if (typeHabilitation == 1 || typeHabilitation == 2) {
        pcDocument->addTab(new QWidget(pcDocument), QString::fromUtf8("Dépenses"));
        cotes_.push_back(cpAvances);
    }
    if (typeHabilitation == 0 || typeHabilitation == 2) {
        pcDocument->addTab(new QWidget(pcDocument), QStringLiteral("Recettes"));
        cotes_.push_back(cpRecettes);
    }
    pcDocument->setMaximumHeight(28);
    l->addWidget(pcDocument);
    auto* corps = new QHBoxLayout;
    tvMaitre = new QTreeWidget(this);
    tvMaitre->setHeaderLabel(titreArbre);
    tvMaitre->setMaximumWidth(260);
    corps->addWidget(tvMaitre);
    auto* droite = new QVBoxLayout;
    lbTitre = new QLabel(this);
    droite->addWidget(lbTitre);
    grDetail = new QTableWidget(0, 0, this);
    grDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grDetail->setSelectionBehavior(QAbstractItemView::SelectRows);
    grDetail->verticalHeader()->hide();
    droite->addWidget(grDetail, 1);
    auto* bas = boutons_ = new QHBoxLayout;
    btReediter = new QPushButton(QString::fromUtf8("&Rééditer"), this);
    btActualiser = new QPushButton(QStringLiteral("&Actualiser"), this);
    bas->addWidget(btReediter);
    bas->addWidget(btActualiser);
    bas->addStretch();
    lbTotal = new QLabel(this);
    lbTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bas->addWidget(lbTotal);
    droite->addLayout(bas);
    corps->addLayout(droite, 1);
    l->addLayout(corps, 1);
}

QPushButton* TfrmHistoriqueCotes::AjouterBouton(const QString& texte) {
    auto* b = new QPushButton(texte, this);
    // Index 1 is right after btReediter, so a second added button lands before the first added
    // one.
    boutons_->insertWidget(1, b);
    return b;
}

int TfrmHistoriqueCotes::Cote() const {
    const int i = pcDocument->currentIndex();
    // currentIndex() is -1 when there is no tab, hence the lower bound.
    return i >= 0 && i < static_cast<int>(cotes_.size()) ? cotes_[static_cast<std::size_t>(i)] : cpRecettes;
}

void TfrmHistoriqueCotes::ChoisirCote(int cote) {
    for (int i = 0; i < static_cast<int>(cotes_.size()); ++i)
        if (cotes_[static_cast<std::size_t>(i)] == cote) pcDocument->setCurrentIndex(i);
}

}  // namespace qor::vavuv::closing
