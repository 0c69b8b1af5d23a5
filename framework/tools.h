#pragma once
// Free routines every program uses: amounts as text and back, rounding, padding, numbers with a key
// letter, small conditionals, the layout of a tool bar, and the emptying of the program's own work
// folders. Bank identifiers live in bank_identifiers.h; the combo-box routines, which need widgets,
// in framework/ui/combo_tools.h.
#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/text/currency.h"

namespace qor {

// A text that does not read as an amount.
class EConversionMontant : public std::invalid_argument {
  public:
    explicit EConversionMontant(const QString& text)
        : std::invalid_argument(
              (QStringLiteral("'") + text + QStringLiteral("' n'est pas une valeur numérique correcte"))
                  .toStdString()) {}
};

// ---- amounts ----
// The amount with thousands grouped and the financial year's number of decimals.
QString MontantToStr(Currency amount);
// Keeps the digits and the characters "," "-" "." ("-" only in a program whose amounts keep their
// minus sign: see ProgramDescription); "0" when nothing is left.
QString NettoyerMontant(const QString& text);
// NettoyerMontant, then read with the program's decimal separator; EConversionMontant otherwise.
Currency StrToMontant(const QString& text);
// Rounded to n decimals (n capped at 4), half away from zero, judged on the (n+1)-th decimal only.
Currency ArrondirMontant(int n, Currency amount);

// ---- texts ----
// Pads on the left (right) with `filler` up to `length` when the filler is exactly one character.
QString CompleterGauche(const QString& text, const QString& filler, int length);
QString CompleterDroite(const QString& text, const QString& filler, int length);
// The number left-padded with "0" to `length`, followed by its key letter; empty for a negative number.
QString NumeroAvecLettreCle(long long number, int length);
// The leading number of a text such as "123 - libellé": digits kept, blanks skipped, "-" ends it;
// any other character gives an empty text.
QString ExtraireNumero(const QString& text);
// Only the letters a-z, A-Z and the digits.
QString GarderAlphanumerique(const QString& text);
QString OuiNon(bool value);
// True for "OUI" or "O" in any letter case.
bool EstOui(const QString& text);
template <class T>
T SiAlors(bool condition, T a, T b) {
    return condition ? a : b;
}
QString SiAlorsChaine(bool condition, const QString& a, const QString& b);
// True when one of the first seven characters is a capital letter A-Z (establishment codes).
bool ContientLettre(const QString& text);
// False for the account numbers from "63" up to (not including) "69" in text order, except those
// starting with "6511"; true for every other number.
bool CompteSoumisMarche(const QString& numero);
// Index in the payee table of the n-th entry: `rattachements` holds each entry's attachment flag
// ("N" or "O"); with `seulementNonRattaches` only the entries flagged "N" count. -1 when there is none.
int IndiceTypeTiers(const std::vector<QChar>& rattachements, int n, bool seulementNonRattaches);

// ---- tool bar ----
// One control of a tool bar, in the bar's order: its Tag, whether it is shown, whether it is flat
// (the separators are), and its width.
struct BoutonBarre {
    int tag = 0;
    bool visible = true;
    bool flat = false;
    int width = 0;
};
// The left position of each control, laid out by Tag 1, 2, ... (the first control of each Tag value);
// leading and repeated separators take no room. No value for the controls that are not placed.
std::vector<std::optional<int>> PositionnerBoutons(const std::vector<BoutonBarre>& controls);

// ---- folders ----
// Deletes every file and sub-folder of `folder` (symbolic links are removed, never followed). Only the
// program's own folders may be emptied: the transfer root, the temporary work folder and what lies
// under them; any other folder is left alone and gives false. True when the last deletion attempted
// succeeded or the folder was already empty.
bool ViderDossier(const QString& folder);
// True when `folder` may be emptied by ViderDossier.
bool EstDossierDuProgramme(const QString& folder);
// True when the folder is empty; otherwise asks whether to erase its content and empties it on Yes
// (the warning "Effacement de la disquette impossible. " when that fails).
bool PreparerDisquette(const QString& folder);
// Deletes each named file of the folder. Names are plain file names: one that names another folder
// ("/", "\", "..") is skipped. Returns the number of files deleted.
int SupprimerFichiers(const QString& folder, const QStringList& names);

}  // namespace qor
