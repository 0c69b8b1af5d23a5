#pragma once
// The payment files outside applications hand the accounting officer: a folder holding one file of
// 240-character transfer records, or a SEPA credit-transfer file (pain.001.001.03). Reading checks the
// layout, the totals the file carries against its payments, the establishment and whether the file was
// already received; it changes nothing. A SEPA file
// is read without DOCTYPE, without entity expansion and within a size bound.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/text/currency.h"

namespace qor::ledrin::payments {

// The file of a folder that says it was received.
inline constexpr const char* kMarqueurDisquette = "QORPAI.MEM";
// The largest SEPA file read (a file of 5 000 transfers takes under 5 MiB).
inline constexpr qint64 kTailleMaxXML = 64LL * 1024 * 1024;

// One 240-character record split at its positions.
class PaiementsType {
  public:
    // `zone`: the installation's zone letter; the bank identifier gets its key in "M", "D" and "T".
    PaiementsType(const QString& enregistrement, QChar zone);
    QString code, operation, rib, nom, domiciliation, reference1, reference2, montant;

    // The two-digit key of a French bank identifier (bank 5, branch 5, account 11 with letters), or
    // an empty text when the codes are not numbers.
    static QString CleRIB(const QString& banque, const QString& guichet, const QString& compte);
};

// What one read gives: the payments as parallel lists, and the file's facts.
struct TPaiementsLus {
    QStringList reference1, reference2, montants, noms, ribs, domiciliations, ibans, bics;
    Currency total;
    QString etablissementId;
    QString fichier;          // the file read (in the folder for a 240-character file)
    QString typeFichier;      // "BDF", "QOR", "TXT"; "XML" for a SEPA file
    QString codeOperation;    // of the last detail record
    QString msgId;            // of a SEPA file
    QByteArray empreinte;     // SHA-256 of the file's bytes, hexadecimal
    bool marque = false;      // the file carries (or its folder holds) the received marker
    qsizetype Nombre() const { return montants.size(); }
};

// A read that cannot go on: the message to show.
struct EFichierPaiements {
    QString message;
};

// The payment file of a folder: exactly one name ending in ".BDF", ".QOR" or ".TXT" (letter case
// aside), its establishment from its first eight characters, its detail records "04" (a ".BDF" file
// with operation code "20" only), closed by its total record "09": the last record, its sequence
// number the count of the records, its amount the exact sum of the details' (cents; whole units in
// zone "T"). Throws EFichierPaiements; a file whose total disagrees is refused whole, the message
// naming the file, the total record and both figures.
TPaiementsLus LireDossierPaiements(const QString& dossier, QChar zone);
// A SEPA file: its establishment from GrpHdr/InitgPty/Nm, the transfers of its one PmtInf (a file of
// several blocks is refused) checked as the message's values, then GrpHdr's NbOfTxs (required) and
// CtrlSum, and the block's own when present, against the transfers' count and exact sum. Throws
// EFichierPaiements (any failed check included).
TPaiementsLus LireFichierXML(const QString& fichier);
// Adds GrpHdr/Already "O" when missing and replaces the file by a complete marked copy. False when the
// file cannot be read or the copy cannot be written whole (a full disk included): the file is then
// left as it was.
bool MarquerFichierXML(const QString& fichier);
// The received marker of a folder (one line holding a blank), replacing an older one; false, and no
// marker, when it cannot be written whole.
bool MarquerDossier(const QString& dossier);
QByteArray Empreinte(const QByteArray& octets);

}  // namespace qor::ledrin::payments
