#pragma once
// The site password routines that Torvane and Mirelo share: the check letter of an establishment code,
// the test that a code is well formed, the derivation of Mirelo's archive password from a code, the
// site's source code read from the installer parameter file, and the challenges of Mirelo's access
// lock. None of them raises: every failure is turned into the result documented below, and "ERREUR"
// (kErreur) is what the reading routines give back when there is nothing to give.
//
// Every rule here is fixed once and shared by every program and by the support centre's answer tool:
// changing the check-letter alphabet, the output alphabet, the derivation or the answer rule would make
// existing archives unreadable and every answer tool wrong. The tests pin them with tables of exact
// outputs.
#include <QLatin1String>
#include <QString>
#include <cstdint>

namespace qor {

// What the reading routines give back when there is no source or no password.
inline constexpr QLatin1String kErreur("ERREUR");

// The 23 capital letters A to Z without I, O and Q, indexed from 0.
inline constexpr char kAlphabetLettreCle[] = "ABCDEFGHJKLMNPRSTUVWXYZ";

// The derivation's output alphabet: 15 distinct capitals and digits, indexed from 0. Letters and digits
// that are easily mistaken for one another when read aloud or copied by hand (0/O, 1/I/L, 2/Z, 5/S, 8/B)
// are left out.
inline constexpr char kAlphabetSortie[] = "K7M3X9PTW4RHCNF";

// The letter of index n mod 23 of the check-letter alphabet. A negative n (which no establishment number
// is) takes the letter of its non-negative remainder, so the result is always a letter of the alphabet.
QChar LettreCle(std::int64_t n);

// True when `code` is a well-formed establishment code: exactly 8 characters, the first 7 ASCII decimal
// digits (the establishment's number, leading zeros allowed) and the 8th the check letter of that number,
// in capitals. Signs, spaces, other digit scripts and anything after the 8th character are refused, in
// every program alike: a code either is one or is not.
bool CodeEtabValide(const QString& code);

// Mirelo's archive password for a source code: empty when the source is not a well-formed code,
// otherwise as many characters as the source, each from kAlphabetSortie. The key is the check letters of
// the numbers formed by the source's first 6, 5 and 4 characters; character i of the result is
// kAlphabetSortie[(source[i] XOR key[i mod 3]) mod 15].
//
// Kept only so that archives and initialisation images made on another installation open from the
// archive alone (the password follows from the entry's name). The source is an establishment code, which
// is public, so the result is a shared convention, not a secret: it never protects a server account (the
// maintenance account has its own random password, see maintenance_password.h), and it is built in
// memory only, never written to a file, a log or the screen.
QString DeriverMotDePasse(const QString& source);

// The site's source code: key "SOURCEMDP" of section "GENERAL" (names compared without regard to case)
// of the installer parameter file "RevOzara/KLV_Inst/Param/Klv_Inst.ini" under the installation root
// `racine`, trimmed and upper-cased. Each folder and the file are matched without regard to letter case,
// as on the installations' original file systems. "ERREUR" when the root is empty, the file is missing
// or unreadable, or the key is missing or blank.
QString LireSourceMdp(const QString& racine);

// A challenge of Mirelo's access lock and the answer the lock expects for it. The challenge has the form
// of an establishment code and is shown to the user; the answer stays in the lock's memory.
struct Defi {
    QString defi;
    QString reponse;
};

// A fresh challenge: 7 digits drawn uniformly from the system's secure random source (libsodium), then
// their check letter; and its answer, ReponseDefi(defi).
Defi GenererDefi();

// The answer to a challenge, as the support centre's answer tool computes it: with N the challenge's
// 7-digit number, M = (N * 7919 + 4242421) mod 10 000 000, and the answer is M written on 7 digits
// (leading zeros kept) followed by LettreCle(M). Empty when the challenge is not a well-formed code.
// The rule ships inside the program, so the lock only keeps users from restoring or deleting a base by
// mistake; what protects the server is the maintenance account's secret.
QString ReponseDefi(const QString& defi);

}  // namespace qor
