#pragma once
// The authorisation set as the accounting officer's program writes it (HABILREG): its seven dBase
// files read into records, every field the reception uses checked before anything is written (a
// fault names the file, the row and the field).
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/text/currency.h"

namespace qor::vavuv::receptions {

inline const QString kGenreHabilreg = QStringLiteral("HABILREG");
// The set's seven files; the first three must be there.
const QStringList& FichiersHabilreg();
const QStringList& FichiersObligatoires();

struct TETSREGIE {
    QString ETSNUM, REGISSEUR, SUPPLEANT;
    int DUREE = 0;
    QDate DDEBREG, DFINREG, ETSDHAB, ETSDMUT;
    QString OBJET1, OBJET2;
    int REGNUM = 0;
    Currency CAUTION, INDEMNITE, ENCAISSE, MAXFOND, MOISREC, AVANCE, MOISDEP, DEPOTMAX;
    int PERREC = 0, PERDEP = 0;
    QString C545, C543, SERVNUM;
    int NBCCP = 0, NBTRES = 0, NBCART = 0, NBDEPOT = 0;
    bool ETSCLOT = false;
    QString AGMETRO;
    // The purpose as the cash office keeps it: both halves joined, as written, right-trimmed.
    QString Objet() const {
        QString o = OBJET1 + OBJET2;
        while (o.endsWith(QLatin1Char(' '))) o.chop(1);
        return o;
    }
};

struct TQOR2930 {
    QString ZRTETSNOM, ZRTETSVIL, ZRTAGTYP, ZRTAGLACA, ZRTCCPRIB, ZRTTRESRIB, SEPA, BIC, IBAN;
    QDate ZRTANEX;
    bool NomenclatureReference() const { return ZRTAGTYP.startsWith(QLatin1Char('R')); }
    int Decimales() const { return ZRTAGTYP.size() > 1 ? ZRTAGTYP.at(1).digitValue() : 0; }
};

struct TFCL5 {
    QString C5CODE, C5LIB, C5NCMPTE, C5REG, DEPOTRIB, BIC, IBAN, NCMPTE;
};
struct TFCL4REC {
    QString C4CODE, C4LIB;
};
struct TFCL4DEP {
    QString C4CODE, C4LIB, C4NCMPTE;
    Currency C4MONT;
};
struct TFBQE {
    QString BQNUM, BQLIB;
    int BQLIEU = 0;
};
struct TFVBQE {
    QString VNUM, VLIB;
};

struct JeuHabilitation {
    std::vector<TETSREGIE> etsregie;  // every row (the cash office's is chosen by the caller)
    TQOR2930 qor2930;
    std::vector<TFCL5> moyens;
    std::vector<TFCL4REC> naturesRecettes;
    std::vector<TFCL4DEP> naturesDepenses;
    std::vector<TFBQE> agences;
    std::vector<TFVBQE> villes;
};

// Reads the set's files present in `dossier` (the optional ones may be missing). ETransfertInvalide,
// naming the file, the row and the field, for an unreadable value, a date that is no date, an amount
// or count below zero, ZRTAGTYP without a number of decimals from 0 to 4, AGMETRO other than "M", "D",
// "T", "E" or empty, SEPA other than "O", "N" or empty, REGNUM outside 1 to 999, BQLIEU outside 1 to 4, a text
// holding a control character, or a QOR2930.DBF without a row.
JeuHabilitation LireJeuHabilitation(const QString& dossier);

}  // namespace qor::vavuv::receptions
