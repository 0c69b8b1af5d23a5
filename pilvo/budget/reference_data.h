#pragma once
// The reference record a budget line is chosen with: service, domain, activity and account, with the
// available amount of each chosen level, exchanged between the grouped combo boxes, the imputation
// controllers and the documents.
#include <QString>
#include <array>
#include <set>

#include "platform/text/currency.h"

namespace qor::pilvo::budget {

enum TSide { sDepense, sRecette };

enum TReferenceType { rtService, rtDomaine, rtActivite, rtCompte, rtImputation, rtUnknown };
using TReferenceTypes = std::set<TReferenceType>;
// The reference type of the combo at a position of the group.
inline TReferenceType ReferenceTypeAt(int position) {
    switch (position) {
        case 0: return rtService;
        case 1: return rtDomaine;
        case 2: return rtActivite;
        case 3: return rtCompte;
        case 4: return rtImputation;
        default: return rtUnknown;
    }
}

enum TOutputState { osExist, osUnknown, osNull };
using TArrayOfRefCodes = std::array<QString, 4>;

struct TRefReference {
    int Id = -1;
    int RefId = -1;
    QString Code;
    Currency Montant;
    QString Reserve;
};

struct TResReference {
    int Id = -1;
    QString Reserve;
    QString Code;
    Currency Montant;
};

struct TReferenceDatas {
    TRefReference Service;
    TResReference Domaine;
    TResReference Activite;
    TRefReference Compte;
    int ImputationId = -1;  // never written by the combo group; the controllers keep it
    TReferenceTypes Renseignes;
};

// The record each combo line carries.
struct TICRecord {
    int Id = -1;
    int RefId = -1;
    QString Code;
    QString Reserve;
    static TICRecord Ref(int id, int refId, const QString& code) { return {id, refId, code, {}}; }
    static TICRecord Res(int id, const QString& code, const QString& reserve) { return {id, -1, code, reserve}; }
    static TICRecord Complet(int id, int refId, const QString& code, const QString& reserve) {
        return {id, refId, code, reserve};
    }
};

}  // namespace qor::pilvo::budget
