#pragma once
// The rules of the supplier file that need no base: the supplier's code with its check letter, the
// payment modes that need no bank details, and the "bank details checked" flag a supplier or a payee
// link carries. Plain functions, so the windows and the data module judge a supplier the same way.
#include <QChar>
#include <QString>
#include <vector>

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"

namespace qor::pilvo::suppliers {

// The code field holds six characters: a number whose code would be longer is refused, never cut.
inline constexpr int kLongueurCodeFournisseur = 6;

// A supplier number that cannot become a code (not drawn, or too great for the code's six characters).
class ENumeroFournisseur : public EQorError {
  public:
    using EQorError::EQorError;
};

// The code of supplier number n: n on five digits at least, then its check letter
// ("ABCDEFGHJKLMNPRSTUVWXYZ"[n mod 23]). 0 gives "00000A", the various creditors. Raises
// ENumeroFournisseur for a negative number (none could be drawn) and for a code longer than six.
QString CodeFournisseur(long long numero);

// Classifications of the payment modes that take no bank details (postal transfer, "pour ordre",
// abroad).
bool SansCoordonneesBancaires(int classement);

// One payment mode as the supplier windows offer it.
struct TTypeModePaiement {
    int Id = 0;
    QString Libelle;  // at most 30 characters
    int ClassementSurPlace = 0;
};
using TabModesPaiement = std::vector<TTypeModePaiement>;

// The classification of a mode id among the modes, 0 when there is none (no mode, or an unknown one):
// then no classification exempts the bank details.
int ClassementDuMode(const TabModesPaiement& modes, int modePaiementId);
// Index of the mode of that id, -1 when none.
int IndiceModePaiement(const TabModesPaiement& modes, int modePaiementId);

// "O" when a supplier's bank details pass their check, "N" otherwise, judged silently on the
// classification of his payment mode: with codeMetropole "T" on the RIB, otherwise on the IBAN.
QString RibOkFournisseur(QChar codeMetropole, int classement, const QString& rib, const QString& iban,
                         const QString& domiciliation);

// "O"/"N" for a payee's link: his SEPA flag chooses the IBAN check, else the RIB check.
QString RibOkTiers(int classement, const QString& sepa, const QString& rib, const QString& iban,
                   const QString& domiciliation);

// The name a payee typed as "divers créanciers" (any spelling with "DIVER" and "CREANCIER") takes.
QString NomTiersNormalise(const QString& nom);

// The RIB held inside an IBAN, shared with the general accounts' windows.
using qor::RibDeIban;

// A RIB shown as "BBBBB GGGGG CCCCCCCCCCC KK" where it applies (not abroad, mode other than 99,
// something typed), else as stored; an IBAN in groups of four.
QString RibAffiche(const QString& rib, QChar codeMetropole, int modePaiementId);
QString IbanAffiche(const QString& iban);

// The name as the supplier panel shows it with the bank details: the name, blanks up to 52 - 2 x its
// length, " : ", then the RIB, or the IBAN when the base and the supplier both pay by SEPA.
QString NomAvecCoordonnees(const QString& nom, QChar codeMetropole, bool sepaBase, const QString& sepa,
                           const QString& rib, const QString& iban, int modePaiementId);

// Characters a name, an address or a comment may not hold ('"', '#', '^', '~') replaced by blanks.
QString SansCaracteresInterdits(const QString& texte);

}  // namespace qor::pilvo::suppliers

namespace qor::pilvo::suppliers {

// The budget program's checks of a typed RIB or IBAN. Answers: 1 accepted (or nothing to check),
// 0 nothing typed without a mode, 6 the user wants to correct, 7 the user keeps it (always 7 when
// silent). Abroad (codeMetropole "E") a RIB is never checked. Unless silent, a refusal asks
// "R.I.B. incorrect !\rVoulez-vous corriger ?" / "I.B.A.N. incorrect !\rVoulez-vous le corriger ?".
int VerifierRIBBudget(QChar codeMetropole, int classement, const QString& rib, bool silencieux);
int VerifierIBANBudget(int classement, const QString& iban, bool silencieux);

}  // namespace qor::pilvo::suppliers
