#pragma once
// Periodic slips of expenses paid before authorisation: petty expenses (slip origin "MN", DAO type
// "M") and cash-office expenses ("RG", type "R"). An expense waits for a slip once its reception is
// confirmed, while it is not rejected (VALIDITE "R") and has no slip. "Editer" numbers a new slip
// (the establishment's highest number of the origin + 1), puts on it exactly the expenses it read,
// by id, and prints them; the slip is kept only when the print completed (a preview closed
// unprinted keeps nothing, and the same number comes next time). The waiting expenses are read with
// a locking read that does not wait: a second user issuing a slip of the same kind while the first
// one's preview is open is told at once and keeps nothing. "Rééditer" writes nothing.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::dao {

// The slip origin of a kind of expense ("MN" petty expenses, "RG" cash office) and its DAO type.
QString TypeDeLOrigine(const QString& origine);

// One imputation line of an expense, as the lists and the slip show it.
struct TDepenseDAO {
    int daoId = -1;
    QString codeService, codeDomaine, codeActivite, compte, regisseur, nature, type;
    Currency montant;
    QDate dateSaisie;
};

// One issued slip of an origin.
struct TBordereauDAO {
    std::int64_t id = -1;
    int numero = 0;
    QDate dateMandatement, dateEdition;
    Currency montant;
};

// A node of the slip tree: -1 for "En attente d'édition".
struct TNoeudBordereau {
    std::int64_t bordereauId = -1;
    Currency montant;
    QString texte;
};
struct TArbreBordereaux {
    QString racine;
    std::vector<TNoeudBordereau> enfants;  // "En attente d'édition" first, then the highest number first
};

enum class IssueBordereau { Edite, NonImprime, Aucune, Refuse, Echec };
struct TResultatBordereau {
    IssueBordereau issue = IssueBordereau::Echec;
    QString message;
    std::int64_t bordereauId = -1;
    int numero = 0;
};

// What the print is given: the slip's number and its expenses, in the slip's order. It answers
// whether the print completed.
using TImpressionBordereau = std::function<bool(int numero, const std::vector<TDepenseDAO>& depenses)>;

class TdmBordereauxDAO {
  public:
    TdmBordereauxDAO(TdmMain& dm, const SessionContext& session);

    TArbreBordereaux ConstruireArbreBordereaux(const QString& origine);
    std::vector<TBordereauDAO> VoirListeBordereaux(const QString& origine);  // highest number first
    std::vector<TDepenseDAO> VoirListeDepensesEnAttente(const QString& origine);
    std::vector<TDepenseDAO> VoirListeDepensesBordereau(std::int64_t bordereauId);
    // The establishment's highest number of the origin + 1 (1 for the first), as the open
    // transaction sees it.
    int ProchainNumero(const QString& origine);
    int NumeroBordereau(std::int64_t bordereauId);
    // The authorising officer and the accounting officer, for the slip's signatures.
    std::pair<QString, QString> LireSignataires();

    // "Editer": refused below the read-write level (3); one transaction from the numbering to the end
    // of the print.
    TResultatBordereau Editer(const QString& origine, int niveauAcces, const TImpressionBordereau& imprimer);
    // "Rééditer": the slip printed again, nothing written.
    TResultatBordereau Reediter(std::int64_t bordereauId, const TImpressionBordereau& imprimer);

    // For the two-workstation tests: runs between the locking read of the waiting expenses and the
    // writes.
    void SetSondeAvantEcriture(std::function<void()> sonde) { sonde_ = std::move(sonde); }

  private:
    std::vector<TDepenseDAO> depenses(const QString& condition, const db::NamedValues& valeurs);

    TdmMain& dm_;
    SessionContext session_;
    std::function<void()> sonde_;
};

namespace textes {
const QString& AucuneDepenseEnAttente();
const QString& AutreUtilisateurBordereau();
const QString& LectureSeuleBordereau();
QString EchecBordereau(const QString& origine);
}  // namespace textes

}  // namespace qor::pilvo::dao
