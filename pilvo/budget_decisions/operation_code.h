#pragma once
// An operation code (one row of CODES_OPERATIONS) with the rules of its lines: which services,
// domains, activities and accounts its emitting and receiving lines may use, whether its emitting
// lines add or take, whether amounts may be negative and whether the operation chooses its side.
#include <QChar>
#include <QString>
#include <vector>

namespace qor::db {
class Connection;
class Dataset;
}  // namespace qor::db

namespace qor::pilvo::budget_decisions {

class TCodeOperation {
  public:
    // From the current row of a query over CODES_OPERATIONS (RACINE_EMET as it stands in the row).
    static TCodeOperation Create(db::Dataset& query);

    int CodeOperationID = -1;
    QChar TypeOperation = QLatin1Char(' ');
    QString Libelle;
    bool InfoVote = false;
    QChar InfoVoteLettre = QLatin1Char(' ');
    bool Receptrice = false;
    bool Emettrice = false;
    bool SaisieNegative = false;
    bool EmetteurPlus = false;
    QChar ServiceEmetteur = QLatin1Char(' ');
    QString DomaineEmetteur;
    QString ActiviteEmetteur;
    QChar ServiceRecepteur = QLatin1Char(' ');
    QString DomaineRecepteur;
    QString ActiviteRecepteur;
    QChar RecetteDepense = QLatin1Char(' ');
    bool RacineEmet = false;
    bool EmettriceExiste = false;

    // "%D - %S": the code and its label, as the operation dialog's combo shows it.
    QString Texte() const;
};

// The codes the operation dialog offers, ordered by INFO_VOTE, code and TYPE_OPERATION: code 11 only
// for the authorising officer's decisions (nature 0), every other code for the DBMs (nature 1),
// without code 22 for a budget annex whose first general service is not the catering service; the
// history shows them all.
std::vector<TCodeOperation> ChargerCodes(db::Connection& c, const QString& etablissementId, int typeStructure,
                                         int nature, bool historique);

}  // namespace qor::pilvo::budget_decisions
