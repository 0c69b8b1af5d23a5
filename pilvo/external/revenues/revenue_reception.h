#pragma once
// The reception of the external revenues an adult-education application sends: a zip holding exactly
// FACTURES.DBF (one line per invoice or credit note) and FACTURESC.DBF (the transfer's header), any
// letter case. The whole set is checked before anything is written: the zip's entries, the fields'
// types, one line per key (an invoice number and a credit-note number, letter case ignored), every
// line of the receiving establishment, the header's establishment, exercise and number, nothing
// pending, no invoice and credit note on one piece, nothing received twice. Each line then gets its
// state from the budget (its budget line found, or not), and the recording writes the accepted lines
// as external invoices and credit notes under one RECEPTIONS row of origin "RE", in one transaction
// that makes the guarding checks again.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "framework/receptions.h"
#include "platform/text/currency.h"

namespace qor::db {
class Connection;
}

namespace qor::pilvo::external {

// One line of FACTURES.DBF as read and checked.
struct TObjFact {
    QString etablissement, facture;
    int avoir = 0;  // 0 for an invoice; the credit-note number (1 and up)
    QDate date;
    QString service, domaine, activite, compte7, compte4;
    Currency montant;
    QString debiteur, adresse, codePostal, ville;
    QString etat = QStringLiteral("A");  // A, I, B (invoices), P, C, E (credit notes)
    int imputationId = -1;

    bool EstAvoir() const { return avoir >= 1; }
    // The invoice number, "@" and the credit-note number, upper case (an invoice's ends in "@0").
    QString Cle() const;
    // Service, domain, activity and class-7 account joined by " - ", empty parts skipped.
    QString Imputation() const;
    // Rejected at recording: a credit note without its invoice, or on an invoice already charged to a
    // reversal revenue order.
    bool Rejete() const { return etat == QLatin1String("P") || etat == QLatin1String("E"); }
};

// The legend shown under the lines and the text the print gives a state ("" for "A").
QString LegendeEtat(const QString& etat);
QString TexteImpressionEtat(const QString& etat);

class TdmAssistRecepRecExt : public TdmReceptions {
  public:
    TdmAssistRecepRecExt(TdmMain& dm, const SessionContext& contexte);
    ~TdmAssistRecepRecExt() override;

    static const QStringList& Fichiers();
    // The reception folder under the installation's transfer root: root "/TRANSF/" establishment "/RECEXT".
    QString DossierReception(const QString& racine) const;

    // Opening: the refusal when a previous reception is not finished (documents not validated or
    // not carried by an order, budgetary re-imputations not validated); empty when it may start.
    QString ControleLancement();

    // The file page: extracts, reads and checks the chosen zip into `dossier` (created when missing);
    // the refusal's text, empty when the lines may be shown. Writes nothing to the base.
    QString ControleFichier(const QString& zip, const QString& dossier);
    // The lines page: the refusal when every line is rejected, or when some are and the list was not
    // printed in this reception.
    QString ControleRejets(bool imprime) const;

    // The pieces of the file page.
    void Dezipper(const QString& zip, const QString& dossier);
    void LireFichiers(const QString& dossier);
    int NumeroAttendu();
    bool AucuneRecetteEnAttente();
    bool FactureDejaRecue(const QString& facture);
    bool AvoirDejaRecu(const QString& facture, int avoir);

    // The lines in key order, and the header read.
    const std::vector<TObjFact>& Lignes() const { return lignes_; }
    const QString& EtablissementTransfert() const { return etabEntete_; }
    int ExerciceTransfert() const { return exerciceEntete_; }
    int NumeroTransfert() const { return numeroEntete_; }
    bool AvoirsRejetes() const;
    bool AvoirsRattaches() const;  // a line of state "C"

    // Records the checked lines in one transaction; the new RECEPTION_ID. Raises with the refusal
    // (another user receiving the same transfer, or a check no longer holding) and nothing stored.
    std::int64_t Receptionner();

    // Tests: runs inside the recording's transaction, after the RECEPTIONS row, before the lines.
    void SetAvantLignes(std::function<void()> f) { avantLignes_ = std::move(f); }

  private:
    std::vector<TObjFact> lignes_;
    QString etabEntete_;
    int exerciceEntete_ = 0, numeroEntete_ = 0;
    int etabId_ = -1;
    std::function<void()> avantLignes_;
    std::map<QString, std::pair<QString, int>> lignesBudget_;  // codes -> state, budget line

    db::Connection& conn();
    void controler(TObjFact& l);
    QString controlerEntete(bool verrou);
    std::int64_t ligneFacture(const QString& facture, bool verrou);
    void journal(char niveau, const QString& texte, const QString& detail) const;
};

}  // namespace qor::pilvo::external
