#pragma once
// The accounts a line of an entry may be recorded on (no widgets: the line window shows them).
#include <QChar>
#include <QString>
#include <cstdint>
#include <vector>

namespace qor {
class TdmMain;
}  // namespace qor

namespace qor::ledrin::ledger {

struct TCompteLigne {
    std::int64_t compteCgId = -1;
    QString texte;  // number " - " label, both trimmed
};

// Accounts of the establishment, by number: for general values those whose reference has none of
// the functions 'BLCLO', 'BLOUV', 'VALIN'; for inactive values those with 'VALIN' (not 'PCHAR' in an
// opening entry). Never an account of a line of the entry on the other side; the line being
// modified (`ligneId`, -1 when adding) keeps its own account.
std::vector<TCompteLigne> ComptesLigneEcriture(TdmMain& dm, const QString& etablissement, QChar valeurs,
                                               bool bilanEntree, bool credit, std::int64_t ecritureId,
                                               std::int64_t ligneId);

}  // namespace qor::ledrin::ledger
