#pragma once
// The OK button's checks of the payment-means dialog, in their order: the account (offered, free, a
// function not yet held by the authorisation's usable means), the code, the label, the cheque
// remittance, and for a deposit means its deposit account (label, holder, maximum, then IBAN and BIC
// with the SEPA switch on or the RIB key otherwise, a typed RIB that another account of the base
// holds). The base's answers come from the dialog's data module; the save checks again.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/text/currency.h"

namespace qor::ledrin::cash_office_rights {

// An account the dialog offers, with its functions ("CAISS", "BORD", "CHEQB", "DEPCC"...) and
// whether a means of another authorisation uses it.
struct CompteMoyen {
    QString numero;
    QStringList fonctions;
    bool utiliseAilleurs = false;
    bool Depot() const { return fonctions.contains(QLatin1String("DEPCC")) || fonctions.contains(QLatin1String("DEPTR")); }
};

// A means of the authorisation's list.
struct AutreMoyen {
    QString code, numeroCompte;
    QStringList fonctions;
    bool utilisable = true, supprime = false;
};

// What a typed RIB is in the base.
enum class RibConnu { Nouveau, LibreMemeType, LibreAutreType, AutreRegie };

struct SaisieMoyen {
    int mode = 0;                   // 0 create, 1 modify
    QString cote = QStringLiteral("MRRRC");  // "MRRRC" receipts, "MRRAV" advances
    QString typeHabilitation = QStringLiteral("RR");
    bool partage = false;           // the other side's deposit means, shared
    QString numeroCompte, code, libelle;
    QString numeroCompteActuel, codeActuel;
    bool cheques = false;
    int nbCheques = 0;
    // The deposit account, with "Compte de dépôt" chosen (false: "Ouverture de compte de dépôt").
    bool compteDepot = true;
    QString libelleDepot, teneur, rib, iban, bic;
    Currency maximum;
    RibConnu ribConnu = RibConnu::Nouveau;
};

// Refused by a check that showed its own warning (the IBAN's and the BIC's).
inline constexpr int kDejaSignale = -1;

struct ResultatMoyen {
    int message = 0;
    QString texte;
    bool Ok() const { return message == 0 && texte.isEmpty(); }
};

// `sepa`: IBAN and BIC in place of the RIB; `zone`: "E" abroad (no RIB key).
ResultatMoyen ControlerMoyen(const SaisieMoyen& s, const std::vector<CompteMoyen>& offerts,
                             const std::vector<AutreMoyen>& autres, bool sepa, const QString& zone);

}  // namespace qor::ledrin::cash_office_rights
