/*
 * Judges and formats a supplier's number, bank details and names without reading any database. The
 * two Verifier functions answer with dialog result codes: a window lets them ask the user, while
 * RibOkFournisseur and RibOkTiers call them silently and turn the answer into the stored "O" or
 * "N". Both rest on the payment mode's classification, which ClassementDuMode finds in the
 * caller's list of modes. The display functions only space out what is stored and check nothing.
 */
#include "pilvo/suppliers/supplier_rules.h"

#include "framework/bank_identifiers.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"

namespace qor::pilvo::suppliers {

QString CodeFournisseur(long long numero) {
    if (numero < 0)
        throw ENumeroFournisseur(QStringLiteral("Le numéro du fournisseur n'a pas pu être attribué."));
    // Number 99999 gives "99999V" and fits; 100000 gives "100000W", seven characters, and is
    // refused.
    const QString code = NumeroAvecLettreCle(numero, 5);
    if (code.size() > kLongueurCodeFournisseur)
        throw ENumeroFournisseur(QStringLiteral("Le numéro de fournisseur %1 dépasse les six caractères du code.")
                                     .arg(numero));
    return code;
}

bool SansCoordonneesBancaires(int classement) { return classement == 2 || classement == 8 || classement == 99; }

int IndiceModePaiement(const TabModesPaiement& modes, int modePaiementId) {
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i].Id == modePaiementId) return static_cast<int>(i);
    return -1;
}

int ClassementDuMode(const TabModesPaiement& modes, int modePaiementId) {
    const int i = IndiceModePaiement(modes, modePaiementId);
    return i < 0 ? 0 : modes[static_cast<size_t>(i)].ClassementSurPlace;
}

int VerifierRIBBudget(QChar codeMetropole, int classement, const QString& rib, bool silencieux) {
    if (codeMetropole == QLatin1Char('E')) return mrOk;
    // Classification 0 also stands for an unknown mode. This answer differs from mrOk, so the
    // stored flag becomes "N".
    if (classement < 1 && rib.trimmed().isEmpty()) return 0;
    if (SansCoordonneesBancaires(classement)) return mrOk;
    if (ControleCleRIB(rib)) return mrOk;
    if (silencieux) return mrNo;
    return MessageDlgQOR(QStringLiteral("R.I.B. incorrect !\rVoulez-vous corriger ?"), mtWarning, mbYesNo, 0);
}

int VerifierIBANBudget(int classement, const QString& iban, bool silencieux) {
    // Takes no codeMetropole: an IBAN is checked abroad too.
    if (classement < 1 && iban.trimmed().isEmpty()) return 0;
    if (SansCoordonneesBancaires(classement)) return mrOk;
    if (ControleIBAN(iban, true)) return mrOk;
    if (silencieux) return mrNo;
    return MessageDlgQOR(QStringLiteral("I.B.A.N. incorrect !\rVoulez-vous le corriger ?"), mtWarning, mbYesNo, 0);
}

QString RibOkFournisseur(QChar codeMetropole, int classement, const QString& rib, const QString& iban,
                         const QString&) {
    const int r = codeMetropole == QLatin1Char('T') ? VerifierRIBBudget(codeMetropole, classement, rib, true)
                                                    : VerifierIBANBudget(classement, iban, true);
    return r == mrOk ? QStringLiteral("O") : QStringLiteral("N");
}

QString RibOkTiers(int classement, const QString& sepa, const QString& rib, const QString& iban, const QString&) {
    // The payee's own SEPA flag chooses the check; a RIB of a payee is judged as in metropolitan France.
    const int r = sepa == QLatin1String("O") ? VerifierIBANBudget(classement, iban, true)
                                             : VerifierRIBBudget(QLatin1Char(' '), classement, rib, true);
    return r == mrOk ? QStringLiteral("O") : QStringLiteral("N");
}

QString NomTiersNormalise(const QString& nom) {
    const QString u = nom.toUpper();
    // The upper-case copy serves the test only; a name that does not match is returned exactly as
    // typed.
    if (u.contains(QLatin1String("DIVER")) &&
        (u.contains(QLatin1String("CREANCIER")) || u.contains(QStringLiteral("CRÉANCIER"))))
        return QStringLiteral("DIVERS CREANCIERS");
    return nom;
}

QString RibAffiche(const QString& rib, QChar codeMetropole, int modePaiementId) {
    // Cuts 5 + 5 + 11 + 2 = 23 characters; a shorter RIB leaves its last groups short or empty.
    if (codeMetropole != QLatin1Char('E') && modePaiementId != 99 && !rib.trimmed().isEmpty())
        return rib.mid(0, 5) + QLatin1Char(' ') + rib.mid(5, 5) + QLatin1Char(' ') + rib.mid(10, 11) +
               QLatin1Char(' ') + rib.mid(21, 2);
    return rib;
}

QString IbanAffiche(const QString& iban) {
    QStringList groupes;
    // Eight groups of four and one of two make 34 characters. Groups past the end are empty but
    // still joined, so an IBAN of 27 characters ends with two blanks.
    for (int i = 0; i < 33; i += 4) groupes << iban.mid(i, i == 32 ? 2 : 4);
    return groupes.join(QLatin1Char(' '));
}

QString NomAvecCoordonnees(const QString& nom, QChar codeMetropole, bool sepaBase, const QString& sepa,
                           const QString& rib, const QString& iban, int modePaiementId) {
    // A name of 10 characters is followed by 32 blanks; from 26 characters on there are none, and
    // the test below keeps the count from going negative.
    const int blancs = 52 - 2 * static_cast<int>(nom.size());
    const QString separateur = QString(blancs > 0 ? blancs : 0, QLatin1Char(' ')) + QStringLiteral(" : ");
    const bool parIban = sepaBase && sepa == QLatin1String("O");
    return nom + separateur + (parIban ? IbanAffiche(iban) : RibAffiche(rib, codeMetropole, modePaiementId));
}

QString SansCaracteresInterdits(const QString& texte) {
    QString t = texte;
    // Each character is replaced one for one, so the length does not change.
    for (QChar& c : t)
        if (c == QLatin1Char('"') || c == QLatin1Char('#') || c == QLatin1Char('^') || c == QLatin1Char('~'))
            c = QLatin1Char(' ');
    return t;
}

}  // namespace qor::pilvo::suppliers
