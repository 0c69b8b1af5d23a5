#pragma once
// The annex statements' dialogs. TfrmDetailEtatsAnnexesAttente shows a line awaiting a statement
// and, in mode 1, stores its "Zone libre". TfrmDetailImpressEtatsAnnexes asks for the liaison
// account, the observation column's title and the period, checks them (158, 210, 348, 349, the focus
// on the field) and prints the statement; it closes only once a statement was printed.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdint>
#include <vector>

#include "ledrin/receipts/annex/annex_statements.h"

namespace qor::ledrin::annex {

class TfrmDetailEtatsAnnexesAttente : public QDialog {
    Q_OBJECT
public:
    TfrmDetailEtatsAnnexesAttente(TdmEtatsAnnexesAttente& dm, int mode, std::int64_t ligneId, QWidget* parent = nullptr);
    // Warning 219 and QDialog::Rejected when the line no longer awaits a statement.
    static int ShowCreateModal(TdmEtatsAnnexesAttente& dm, const QString& caption, int mode, std::int64_t ligneId,
                               QWidget* parent = nullptr);
    bool Trouve() const { return trouve_; }

    QLineEdit* edZoneLibre;
    QDialogButtonBox* boutons;

protected:
    void accept() override;

private:
    TdmEtatsAnnexesAttente& dm_;
    int mode_;
    std::int64_t ligneId_;
    bool trouve_ = false;
    EmpreinteEnregistrement empreinte_;  // what the store of the free text compares
};

class TfrmDetailImpressEtatsAnnexes : public QDialog {
    Q_OBJECT
public:
    TfrmDetailImpressEtatsAnnexes(TdmEtatsAnnexesDocs& dm, const SessionContext& contexte, QString etablissementId,
                                  bool attente, QWidget* parent = nullptr);
    static int ShowCreateModal(TdmEtatsAnnexesDocs& dm, const SessionContext& contexte, const QString& caption,
                               const QString& etablissementId, bool attente, QWidget* parent = nullptr);

    QComboBox* cbCompteLiaison;
    QLineEdit* edTitreColonne;
    QDateEdit* dtDebut;
    QDateEdit* dtFin;
    QDialogButtonBox* boutons;

    // The request as the fields give it (no account when the text is none of the entries).
    DemandeEtatAnnexe Demande() const;

protected:
    void accept() override;

private:
    TdmEtatsAnnexesDocs& dm_;
    SessionContext contexte_;
    QString etablissementId_;
    bool attente_;
    std::vector<Choix> comptes_;
};

}  // namespace qor::ledrin::annex
