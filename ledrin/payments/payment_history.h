#pragma once
// The history of the validated payments: manual payments, the lines of the internal payments (mandates
// and cash-office replenishments) and the external payments whose validation date falls in a period,
// for one establishment or searched by beneficiary, payee, amount, word, invoice number or bank
// account; the combos that choose them; the XML and dBase extractions of what the list shows. It
// reads only, and only the establishments the user may access.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/paged_query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::payments {

// The search kinds, in the order of the selection combo.
enum TRechercheHisto : int {
    rhEtablissement = 0,
    rhBeneficiaire = 1,
    rhDestinataire = 2,
    rhMontant = 3,
    rhMotBeneficiaire = 4,
    rhMotDestinataire = 5,
    rhMotFacture = 6,
    rhCompte = 7,
};

// What a beneficiary or payee combo entry holds: the id, the name, and which id it is: 'T' "Tous"
// (id 0), 'B' a beneficiary's, 'D' a recipient's, 'E' none (an external payment's name alone, id 0).
// Recipients and beneficiaries are numbered apart, so a payee's id is only read with its kind.
struct TObjComboHisto {
    std::int64_t id = 0;
    QString nom;
    QString texte;  // "RAISON_SOCIALE - ETABLISSEMENT_ID", or "Tous"
    QChar genre = QLatin1Char('T');
};

// An establishment combo entry: "ETABLISSEMENT_ID - PATRONYME" and its code.
struct TObjComboEtab {
    QString etablissement;
    QString texte;
};

// An account combo entry: the number as stored and as shown.
struct TCompteHisto {
    QString numero, texte;
};

struct TCriteresHisto {
    int recherche = rhEtablissement;
    QString etablissement;  // kind 0
    TObjComboHisto choix;   // kinds 1 and 2 ("Tous": every one)
    Currency montant;       // kind 3
    QString texte;          // kinds 4 to 6: the word; kind 7: the number without blanks (empty: every one)
    QDate debut, fin;       // the period, both days included
    int tri = 0;            // kind 0: 0 chronological, 1 by amount
};

// One row of the history, as the list shows it.
struct TLigneHistoPaiement {
    std::int64_t paiementId = 0;
    QString etablissement;
    QDate validation;
    Currency montant;
    QString reference, beneficiaire, destinataire, patronyme, comptePaiement, compteLiaison, refEcrit;
    int ordre = -1, bordereau = -1;
    QString noFacture;
};

// The list's column indexes (PAIEMENT_ID first, the row's identifier).
enum TColonneHisto : int {
    chPaiement = 0,
    chEtablissement,
    chValidation,
    chMontant,
    chReference,
    chBeneficiaire,
    chDestinataire,
    chPatronyme,
    chComptePaiement,
    chCompteLiaison,
    chRefEcrit,
    chOrdre,
    chBordereau,
    chFacture,
    chPartie,  // which of the ten parts the row comes from, and its line: the row's key
    chLigne,
};

class TDmHistoPaiements {
  public:
    TDmHistoPaiements(TdmMain& dm, QStringList etablissements);

    // The earliest validation date of a payment of the user's establishments; `jourTravail` when none.
    QDate RechercherDateDebut(const QDate& jourTravail);
    // The establishments with a payment: the agencies first, then the others, each by code.
    std::vector<TObjComboEtab> RemplirComboEtabsYCExtrait();
    // "Tous" then the beneficiaries (`destinataires` false) or payees (true) of validated payments.
    std::vector<TObjComboHisto> RemplirCombo(bool destinataires);
    // The bank numbers of validated payments, each once. `zone` is the installation's zone letter: "E"
    // shows the RIB as stored.
    std::vector<TCompteHisto> RemplirComboComptes(QChar zone);

    // The history as a paged list (nothing is read past the first page until the grid asks).
    std::unique_ptr<db::PagedQuery> DefinirRequeteGrilleVisuPaiements(const TCriteresHisto& c);
    // Every row of the same history, in the list's order (for the print and the extractions).
    std::vector<TLigneHistoPaiement> LignesHistorique(const TCriteresHisto& c);

    // The extraction files. Raise ExtractionError (the XML: "Erreur d'écriture dans le flux" when the
    // disk is full) or DbfError; the file is written whole or left as it was.
    static void ExtractionExecute(const QString& fichier, const std::vector<TLigneHistoPaiement>& lignes, int exercice);
    static void ExtractionDbfExecute(const QString& fichier, const std::vector<TLigneHistoPaiement>& lignes,
                                     int exercice);

  private:
    QString requete(const TCriteresHisto& c, db::NamedValues& v) const;
    QString acces(const QString& colonne, db::NamedValues& v) const;
    [[noreturn]] void echec(const QString& texte, const std::exception& e, const QString& operation);

    TdmMain& dm_;
    QStringList etablissements_;
};

}  // namespace qor::ledrin::payments
