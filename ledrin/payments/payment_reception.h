#pragma once
// The reception of internal payments: the budget program's mandates and advance replenishments, once
// their automatic entries are validated, become payments awaiting validation. For the establishments
// chosen among those the user may access, the run refreshes the beneficiaries and payees from the
// received suppliers, merges the beneficiaries the accounting officer created by hand for a supplier
// that now arrives (the grouping), makes one payment per mandate and one per slip of replenishments,
// and marks the documents received, all in one transaction.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/business_objects_payments.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::payments {

// An establishment with documents to receive, and their total (the establishment grid's row).
struct TEtabAReceptionner {
    QString etablissementId;
    QString patronyme;
    Currency total;
    int etabId = 0;
};

// A document to receive, or a slip of replenishments summed (document id 0).
struct TPieceAReceptionner {
    QString ecrcod, bord, c543, reference, fgrsoc;
    Currency montant;
    std::int64_t operationId = 0;
};

// One received supplier with candidates for the grouping: its establishment, its data as the budget
// program sends it and, as payees, the beneficiaries created by hand that hold the same account (the
// payee's id is the candidate beneficiary's id). `regrouper` is the grid's "OUI"/"NON" column.
struct TLigneRegroupement {
    QString etablissementId;
    QString raisonSociale;
    bool regrouper = false;
    std::unique_ptr<TBeneficiaire> beneficiaire;
};

class TdmAssistRecepPaiements {
  public:
    // `etablissements`: the codes of the establishments the user may access; nothing else is listed
    // or received.
    TdmAssistRecepPaiements(TdmMain& dm, const SessionContext& ctx, QStringList etablissements);

    // The three tests of the wizard's first page.
    bool VerifPtsAReceptionner();
    bool ExistePaiementsNonValides();
    bool ExisteMandatsAValider();

    // Establishments with documents to receive, by code, with their totals.
    std::vector<TEtabAReceptionner> SelectEtabPaiementAReceptionner();
    // The documents of one establishment: its mandates one by one, its replenishments per slip.
    std::vector<TPieceAReceptionner> SelectPaiementsEtab(const QString& etablissement);
    // The grouping candidates of the chosen establishments (false and an empty grid when none, or
    // when the read fails: the grid then offers nothing).
    bool ChargerFournisRegroup(std::vector<TLigneRegroupement>& grille, const QStringList& etablissements);

    // The reference account has that function (or, with an empty function, that authorisation).
    bool TypeComptePaiement(std::int64_t compteReference, const QString& fonction,
                            const QString& autorisation = QString());
    // The establishment's first treasury payment account ("PMECR") that it moves, by number; -1.
    std::int64_t CompteParDefautPMECR(const QString& etablissement);

    // The whole run for the chosen establishments, in their order, with the grouping grid, in one
    // journalled transaction: committed whole, or rolled back whole and EQorError raised with the
    // text the wizard shows.
    void Executer(const QStringList& choisis, const std::vector<TLigneRegroupement>& grille);

  private:
    struct Ligne;  // one payment line between its filling and its insertion

    QString etablissementsParametres(const QStringList& codes, db::NamedValues& v) const;
    void receptionnerEtablissement(const QString& etablissement, int etabId,
                                   const std::vector<TLigneRegroupement>& grille);
    void beneficiaires(const QString& etablissement);
    void destinataires(const QString& etablissement);
    void regrouper(const QString& etablissement, const std::vector<TLigneRegroupement>& grille);
    void mandats(const QString& etablissement, int etabId);
    void reconstitutions(const QString& etablissement, int etabId);
    void ecrirePaiements(const QString& etablissement, int etabId, std::vector<Ligne>& lignes);
    std::int64_t getBeneficiaireId(const QString& numero, const QString& etablissement);
    std::int64_t getDestinataireId(std::int64_t beneficiaire, const QString& nom);
    QString messageEchec(const std::exception& e) const;

    TdmMain& dm_;
    SessionContext ctx_;
    QStringList etablissements_;
    QString fournisseurEnCours_;  // the supplier a failed write names: the first without beneficiary
    // Within one run: the beneficiary of each establishment and number, and the "PMTD" answer of each
    // reference account.
    std::map<QString, std::int64_t> beneficiaires_;
    std::map<std::int64_t, bool> pmtd_;
};

}  // namespace qor::ledrin::payments
