#pragma once
// French bank identifiers (RIB), IBAN (ISO 13616, MOD 97-10), BIC (ISO 9362) and SEPA creditor
// identifiers (ICS): checks, formatting and the IBAN of a RIB. The checks that may speak show their
// warning through the suite's message box unless asked to stay silent.
#include <QChar>
#include <QString>

namespace qor {

// The one stored and compared form of a RIB or an IBAN, however it was typed: blanks (and the
// separators a form or a bank letter puts between groups) removed, letters in capitals. Two
// identifiers are the same account exactly when their stored forms are equal.
QString NormaliserIdentifiantBancaire(const QString& identifiant);

// ---- RIB ----
// Bank code (5), branch code (5), account (11, letters allowed) and key (2), blanks ignored.
bool ControleCleRIB(const QString& rib);
// "BBBBB GGGGG CCCCCCCCCCC KK".
QString FormaterRIB(const QString& rib);

// ---- IBAN ----
// Capital letters and digits only; 27 characters for France and its overseas departments, 15 to 34
// otherwise; MOD 97-10 check. False and not silent: the warning "I.B.A.N. Incorrect.".
bool ControleIBAN(const QString& iban, bool silencieux);
// Groups of four characters joined by blanks (as many groups as a 34-character IBAN has).
QString FormaterIBAN(const QString& iban);
// The RIB held inside a French IBAN (bank, branch, account, key: characters 5 to 27); the IBAN from
// its fifth character when the RIB form does not apply (abroad, or classification 99).
QString RibDeIban(const QString& iban, QChar codeMetropole, int classement);
// The French IBAN of a RIB written without blanks.
QString CalculerIBAN(const QString& rib);
// Each capital letter A-Z replaced by its number (A = 10 ... Z = 35), other characters kept.
QString LettresEnChiffres(const QString& text);
// Remainder modulo 97 of a string of decimal digits of any length.
int Modulo97(const QString& digits);

// ---- BIC ----
// Always shows the warning of the first rule the BIC breaks.
bool ControleBIC(const QString& bic);

// ---- SEPA creditor identifier ----
// "FR", two check digits, "ESD", then the national identifier (digits or A-F); the check digits must
// be those of ISO 7064 MOD 97-10 over the national identifier and the country. False and not silent:
// the warning "ICS Incorrect.".
bool ControleICS(const QString& ics, bool silencieux);

// ---- checks of a typed bank identifier ----
// Answers: 1 accepted (or nothing to check), 0 nothing typed, 6 the user wants to correct it,
// 7 the user keeps it (always 7 when silent).
int VerifierRIB(int typePaiement, const QString& rib, const QString& domiciliation, bool silencieux);
int VerifierIBAN(int typePaiement, const QString& iban, const QString& domiciliation, bool silencieux);

}  // namespace qor
