#pragma once
// The Banque de France transfer file of a settlement outside SEPA: a header record "01", one detail
// record "04" per line and a total record "09", each of 240 bytes, no separator, in CP1252.
// Every value is measured and cut in the file's bytes, and carries no control character, so every
// record keeps its 240 bytes and every field its place.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

#include "platform/text/currency.h"

namespace qor {
class TdmMain;
namespace db {
class Dataset;
}
}

namespace qor::ledrin::settlement {

// The sender: the deposit account's Banque de France branch and remitter codes, its 23-character RIB
// and the settling establishment's short name; the zone letter of the installation.
struct TEmetteurBDF {
    QString guichet, remettant, rib23, patronymeAbrege;
    QChar zone = QLatin1Char('M');
};

// One transfer, as the bank-file selection gives it.
struct TLigneBDF {
    QString patronyme, patronymeAbrege, reference, reference2;
    Currency montant;
    QString rib, domiciliation, nom, origine;
};

// The lines of the bank-file selection (TdmReglement::SelectPaiementsDisquette), from its first row:
// establishment name and short name, references, amount, RIB, bank, payee, origin.
std::vector<TLigneBDF> LignesBDF(db::Dataset& selection);
// The amount a bank-file transfer pays: its fraction of a cent (of a unit in zone "T") dropped, as the
// Banque de France records want; the slips that go with the file show the same.
Currency MontantRegle(Currency montant, QChar zone);
// The amount as the records carry it: MontantRegle in cents, or in whole units in zone "T".
long long MontantBDF(Currency montant, QChar zone);
// The file's bytes. EQorError when an amount does not fit its twelve digits.
QByteArray DisquetteBDF(const std::vector<TLigneBDF>& lignes, const TEmetteurBDF& emetteur, const QDate& dateReglement);
// Writes the file whole at `chemin` (a complete new file replaces an older one), or leaves nothing. A
// failure is logged and raised: EQorError for a value, file::FileWriteError for the write (a full disk
// included).
void GenereDisquetteBDF(TdmMain& dm, const std::vector<TLigneBDF>& lignes, const QString& chemin,
                        const TEmetteurBDF& emetteur, const QDate& dateReglement);

}  // namespace qor::ledrin::settlement
