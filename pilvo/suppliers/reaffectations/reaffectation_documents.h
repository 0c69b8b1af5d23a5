#pragma once
// The documents of market reaffectations: the tree of validations ("en attente", then one node per
// validation date-time), their lists, the validation itself and the printed document
// "REAFFECTATIONS DE MARCHE".
//
// A validation numbers every pending reaffectation of the establishment, in creation order from the
// highest number given so far, stamps them with one date-time and prints their document, in ONE
// transaction that stays open while the document is in the preview: it commits only on "printing
// completed" and rolls back when the preview closes without printing. The pending rows are read with
// a locking read, so a second user validating at the same time waits, then finds nothing left or
// gives up on the lock; a number given twice is refused by the base's key.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "pilvo/suppliers/reaffectations/reaffectation_data.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

namespace qor::pilvo::reaffectations {

// What a second-level node of the documents tree carries: the validation date-time (now for the
// pending node).
struct TNoeudValidationDocReaff {
    QDateTime DateValidation;
};

struct TEntreeArbreReaff {
    QString texte;  // "en attente" or "validées le " + date
    bool enAttente = false;
    TNoeudValidationDocReaff noeud;
};

struct TArbreReaff {
    QString racine = QStringLiteral("Global");
    std::vector<TEntreeArbreReaff> enfants;  // "en attente" first, then the validations, newest first
};

// One printed line: the reaffectation's common columns, then its old and new market line.
struct TLigneDocReaff {
    QString numero, reaffectationId, bordereau, mandat, service, compte, raisonSociale, liquidation;
    QString codeD = QStringLiteral(" "), libelD = QStringLiteral(" "), epcpD = QStringLiteral(" "),
            montantD = QStringLiteral(" ");
    QString codeR = QStringLiteral(" "), libelR = QStringLiteral(" "), epcpR = QStringLiteral(" "),
            montantR = QStringLiteral(" ");
};

// The document's rows with a current row, read by field name as the report reads them.
class TLignesDocReaff {
  public:
    std::vector<TLigneDocReaff> lignes;
    int courant = -1;

    int Count() const { return static_cast<int>(lignes.size()); }
    // Empty text outside the rows; "EPCPD"/"EPCPR" as "EPA", "non EPA" or " "; other names empty.
    QString GetFieldValue(const QString& nom) const;
    // The columns the report prints, one row per line.
    std::unique_ptr<report::DataSource> Source() const;
};

// 'O' "EPA", 'N' "non EPA", anything else " ".
QString LibelleEPCP(const QString& epcp);

// Shows the report in the preview; the report's printingCompleted() tells it was printed.
using TApercuReaff = std::function<void(report::Report&)>;

enum class TIssueEditionReaff {
    Imprime,              // numbered (or printed again) and committed
    NonImprime,           // the preview closed without printing: rolled back
    AucuneReaffectation,  // nothing pending: nothing written
    Concurrence,          // another user validates at the same time: rolled back, warned
    Echec,                // another failure: rolled back, logged, warned
};

class TdmVisuDocReaffMarche : public TCDataModule {
  public:
    TdmVisuDocReaffMarche(TdmMain& dm, const SessionContext& session, const TEntetePage& entete);
    ~TdmVisuDocReaffMarche() override;

    TdmMain& Main() { return dm_; }
    db::Query& qrGlobal;
    db::Query& qrSelectDocReaffEnAttente;
    db::Query& qrSelectDocReaffValide;
    db::Query& qrEditionDocReaff;

    TArbreReaff ConstruireArbre();
    // Open the lists; the total is the sum of their MONTANT.
    Currency DefinirRequeteGrilleVisuGlobal();
    Currency DefinirRequeteGrilleVisu(bool valide, const QDateTime& date);

    int GetMaxNumero();
    // The first reaffectation to number, 0 when none (a plain read).
    std::int64_t GetPremiereAValider();
    // Numbers one pending reaffectation; refused when it is no longer pending.
    void NumeroterReaffectation(std::int64_t reaffectationId, int numero, const QDateTime& date);

    // The two SELECTs of the document; a filter " " becomes the default one (establishment and
    // validation date-time), an order " " the default one; the filter always keeps out re-imputed lines.
    void DefinirRequeteGrilleEdition(QString& selectD, QString& selectR, QString& ordre, QString& filtre) const;
    // Sets and opens the document query: mode "V" binds the establishment and the date-time, any other
    // mode the values given with the filter.
    void DefinirRequeteedition(const QString& selectD, const QString& selectR, const QString& mode,
                               const QString& ordre, const QString& filtre, const QDateTime& date,
                               const db::NamedValues& valeurs = {});
    // The open document query paired into printed lines: each reaffectation's old lines side by side
    // with its new ones.
    static TLignesDocReaff RemplirLignesDocument(db::Dataset& requete);
    // Builds the document from the open query and shows it; true when this run was printed.
    bool ImprimerDocument(const QString& mode, const QString& selection, const QString& dateTexte,
                          const TApercuReaff& apercu);
    const TLignesDocReaff& DernierDocument() const { return document_; }

    // "Editer" on the pending node (validation) or "Rééditer" on a validation's node. Messages to the
    // user go through MessageDlgQOR.
    TIssueEditionReaff Editer(bool enAttente, const QDateTime& dateNoeud, const TApercuReaff& apercu);
    // The pending list printed "EN ATTENTE" with the list's selection; writes nothing. False when the
    // selection holds nothing (warned).
    bool ImprimerEnAttente(const TFiltreEdition& filtre, const QString& selection, const TApercuReaff& apercu);

  private:
    TdmMain& dm_;
    SessionContext session_;
    TEntetePage entete_;
    TLignesDocReaff document_;

    db::Connection& connexion() { return dm_.MyConnection(); }
    std::vector<std::int64_t> reaffectationsAValider();
};

// The printed document over its lines: mode "V" a validation ("du " + date, reaffectation numbers in
// the first column), any other mode the pending list ("EN ATTENTE", liquidation numbers).
std::unique_ptr<report::Report> CreerEtatReaffectations(const TLignesDocReaff& lignes, const QString& mode,
                                                        const QString& selection, const QString& dateTexte,
                                                        const TEntetePage& entete);

}  // namespace qor::pilvo::reaffectations
