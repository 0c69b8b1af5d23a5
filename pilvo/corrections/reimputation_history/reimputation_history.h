#pragma once
// The history of closed re-imputations: the budgetary ones validated (a number), the others
// certified. Read only. The list and its print keep to the user's restrictions on the source's
// budget line (a re-imputation from a service he may not see is not listed, nor printed); the
// selections narrow by type, nature, slip and document, or origin (a mandate, an entered revenue,
// an external invoice); the detail reads go through the entry's data module (TdmReimputations).
#include <QDate>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "pilvo/corrections/reimputations/reimputations.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"

namespace qor::pilvo::reimputation_history {

using reimputations::TRestrictionsUtilisateur;

// A listed closed re-imputation.
struct TReimputationHistorique {
    reimputations::TReimputationListee ligne;
    int numero = 0;             // the validation's number (budgetary)
    int numeroCertificat = 0;   // its certificate's (the others)
    bool rejetee = false;
    QDate dateValidation, dateCertificat;
    // "Certificat/Réimput.": the number or the certificate's.
    int NumeroAffiche() const { return ligne.budgetaire ? numero : numeroCertificat; }
};

// The list query's current row (DefinirRequeteGrilleVisu's columns) as a listed re-imputation.
TReimputationHistorique LireReimputationHistorique(db::Dataset& q);

class TdmReimputationsHistorique {
  public:
    TdmReimputationsHistorique(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions);

    // selection 0 "Tout", 1 "Type de réimputation", 2 "Nature", 3 "Bordereau - Mandat/Ordre", 4 "Origine"
    // (another index is 0), `valeur` the chosen value's text; tri 0 chronological, 1 by service.
    void DefinirRequeteGrilleVisu(db::PagedQuery& q, int selection, const QString& valeur, int tri);
    std::vector<TReimputationHistorique> Liste(int selection, const QString& valeur, int tri);
    // The values a selection offers (each its own identifier).
    std::vector<QString> RemplirValeursSelectionHistorique(int selection);
    // The listed row against the base: -1 none, 0 unchanged, 1 its total changed, 2 gone, 3 certified.
    int InfosReimputationCouranteInchangees(const TReimputationHistorique& h);
    // The print's rows (one per receiving line) for the same selection and order, within the user's
    // restrictions as the list: R_NUMERO, CER_NUMERO, COLUMN1 (id), COLUMN2 (type), RBUDGETAIRE,
    // COLUMN3 (slip), COLUMN4 (document), SRCODE, COREFNUMERO, DOCODE, ACCODE, COLUMN10 ... COLUMN13
    // (the receiving line's service, account, domain, activity), COLUMN9 (amount), R_REJET_ID, and
    // for the shared list print TYPE, BNUMERO, PIECE, CRNUMERO, DCODE, ACODE, SRCODE2 ..., MONTANT,
    // BUDGETAIRE, GROUPE (one value per slip of a type).
    void DefinirRequeteEdition(db::Query& q, int selection, const QString& valeur, int tri);

    reimputations::TdmReimputations& Reimputations() { return reimputations_; }

  private:
    TdmMain& dm_;
    SessionContext session_;
    reimputations::TdmReimputations reimputations_;
    struct TRequete {
        int kind = 0;
        QString filtre;
        db::NamedValues valeurs;
    };
    TRequete requete(int selection, const QString& valeur);
};

// The subtitle of the print: "Tous", or the selection with its value, and the order.
QString TitreSelectionHistorique(int selection, const QString& valeur, int tri);

}  // namespace qor::pilvo::reimputation_history
