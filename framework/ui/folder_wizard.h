#pragma once
// The wizards that receive or send a set through a transfer folder: the folder box with its
// "Parcourir" (the wizard's folder dialog opened at the folder typed), the two lines that tell
// whether a standard folder was found or the floppy drive is to be used, the check that a folder was
// given, and the work folder of the wizard's own below the program's transfer work folder, where the
// set's files are unzipped and from which they go with the wizard.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "framework/ui/wizard_window.h"

namespace qor {

class TfrmAssistantDossier : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistantDossier(QWidget* owner = nullptr);
    ~TfrmAssistantDossier() override;

    // The folder box and its "Parcourir", once AjouterLigneDossier built them.
    QLineEdit* edDossier = nullptr;
    QPushButton* btParcourir = nullptr;
    // "- le dossier ..." and "- le lecteur de disquette", once AjouterOrigineDossier built them.
    QLabel* lbDossier = nullptr;
    QLabel* lbLecteur = nullptr;

    // The folder dialog opened at the folder typed; the folder chosen replaces it.
    void ParcourirDossier();
    // Adds the folder box and its button (captioned `parcourir`) on one line of `page`.
    void AjouterLigneDossier(QWidget* page, QVBoxLayout* layout, const QString& parcourir);
    // Adds the two lines telling where the set is read from, `ou` between them when not empty.
    void AjouterOrigineDossier(QWidget* page, QVBoxLayout* layout, const QString& dossier, const QString& ou,
                               const QString& lecteur);

  protected:
    // The standard folder found (empty: none): put in the box, and the line that applies lit.
    void ProposerDossier(const QString& propose);
    // The folder typed, with its closing separator; empty (after `siVide` was told) when none was.
    QString DossierRenseigne(const QString& siVide);
    // A new work folder "`prefixe`-XXXXXX" (the previous one removed); its path.
    QString NouveauDossierTravail(const QString& prefixe);
    QString DossierTravail() const { return travail_ ? travail_->path() : QString(); }
    // The set's files, removed from the work folder when the wizard goes, received or not.
    void SetFichiersTravail(QStringList fichiers) { fichiersTravail_ = std::move(fichiers); }

  private:
    std::unique_ptr<QTemporaryDir> travail_;
    QStringList fichiersTravail_;
};

// A refusal told to the user as a warning; true when there was one.
bool AvertirRefus(const QString& refus);

}  // namespace qor
