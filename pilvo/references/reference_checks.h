#pragma once
// What the reference dialogs check on OK, headless: each check answers the refusals in the order the
// dialog shows them (empty: accepted), each naming the field that takes the focus. The dialog keeps
// what was typed and opens again after a refusal.
#include <QString>
#include <cstdint>
#include <vector>

namespace qor::pilvo::references {

class TdmReferences;

enum class ModeSaisie { Creation = 0, Modification = 1, Visualisation = 2 };

struct Refus {
    enum Champ { Code, Libelle } champ = Code;
    QString message;
};

// The characters of the code outside the allowed set (letters A-Z a-z, digits, blank, "-", "_", and
// "+" when `plus`), each "&" doubled so that a label shows it; empty when all are allowed.
QString CaracteresRefuses(const QString& code, bool plus = false);

// The domain dialog: code "0" refused; in creation or when the code changed, its uniqueness and its
// root among the predefined domains; in creation or when the label changed, the label's uniqueness
// (case-blind); then always the characters of the code.
std::vector<Refus> ControleDomaine(TdmReferences& dm, ModeSaisie mode, std::int64_t id, const QString& codeRecu,
                                   const QString& libelleRecu, const QString& code, const QString& libelle);

// The activity dialog. In creation the code's uniqueness, its root (not for a subdivision) and the
// State origin (only a subdivision may be the State's) are checked on every OK, even when the code
// is the one proposed; in modification they run when the code changed. Then always the characters.
// `origine`: 0 establishment, 1 State, 2 local authorities.
std::vector<Refus> ControleActivite(TdmReferences& dm, ModeSaisie mode, std::int64_t id, bool subdivision,
                                    const QString& codeRecu, const QString& code, int origine);
// A code proposed to the activity creation must start with 0, 1 or 2 (an empty one is accepted).
QString ControleCodeActivitePropose(const QString& code);
// An activity created on the fly from a code typed in a document: under a predefined root
// (`racinePredefinie`) only a subdivision, never of "0CAP-" or "0PAR-"; otherwise never a State
// activity ("1..."). Empty: allowed.
QString RefusActiviteALaVolee(const QString& code, bool racinePredefinie);

// The service dialog: in creation or when the code changed, its uniqueness then its root.
std::vector<Refus> ControleService(TdmReferences& dm, ModeSaisie mode, std::int64_t id, const QString& codeRecu,
                                   const QString& code);

// The purchase-procedure dialog: in creation or when the code changed, its characters then its
// uniqueness; in creation or when the label changed, the label's uniqueness (case-blind).
std::vector<Refus> ControleProcAchat(TdmReferences& dm, ModeSaisie mode, const QString& codeRecu,
                                     const QString& libelleRecu, const QString& code, const QString& libelle);

}  // namespace qor::pilvo::references
