#pragma once
// The settlement documents laid out from their rows, and the whole print of a settlement's papers:
// the slip of the bank file (or of the SEPA file) in its copies, the transfer orders, the report of
// the settlements made, the slip of settlements to make per class, the Treasury cheques, the lists
// abroad and not Treasury, the slip of other payments, one document in that order.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/settlement/sepa_transfer_file.h"
#include "ledrin/settlement/settlements.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

namespace qor::ledrin::settlement {

// "BORDEREAU DES AUTRES PAIEMENTS": one row per payment with its payee, amount, individual
// correspondence (the reference, then the establishment's name for an internal or manual payment,
// the second reference otherwise), BIC and IBAN; "** Total **" the sum of the rows.
// `pagesAvant`, when given, holds the pages printed before it in the same print (its labels go on).
std::unique_ptr<report::Report> CreerBordereauAutresPaiements(const std::vector<TAutrePaiement>& lignes,
                                                              const TEntetePage& entete, const QString& patronymeAbrege,
                                                              std::shared_ptr<const int> pagesAvant = {});

// Which documents to print (the wizard's ticked lines).
struct TChoixDocuments {
    bool bordereau = false;   // the slip of the file, then the report of the settlements made
    bool ordres = false;      // paper orders: one transfer order per payment
    bool aEffectuer = false;  // paper orders: the slip of settlements to make
    bool cheques = false, etranger = false, nonTresor = false, autres = false;
    bool Aucun() const { return !(bordereau || ordres || aEffectuer || cheques || etranger || nonTresor || autres); }
};

// What the documents print.
struct TDonneesDocuments {
    QChar zone = QLatin1Char('M');
    bool sepa = false;
    int numero = 0;        // the settlement's number
    QStringList resume;    // the presentation date dd.MM.yy, the count (8) and the total (17), '0'-filled
    TContexteBDF contexte;
    TEntetePage entete;
    std::vector<TRgltBRE> fichier;          // the bank file's payments (the orders' and slips' order)
    std::vector<TLigneVirement> virements;  // the SEPA file's transfers
    std::vector<TLigneListe> cheques, etranger, nonTresor;
    std::vector<TAutrePaiement> autres;
};

// The three summary values of the slip from the file's count and total.
QStringList ResumeFichier(const QDate& presentation, int nombre, Currency total);

// The print: the report that stands for it (title, document name, printed signal) and every asked
// section laid out one after the other in one document, page labels running through it. Nothing
// asked gives no document.
struct TDocumentsReglement {
    std::unique_ptr<report::Report> maitre;
    std::shared_ptr<const report::Document> document;
};
// How a print is shown (the screen preview, or a test's own): whether it was printed from there.
using TApercuDocuments = std::function<bool(report::Report&, const std::shared_ptr<const report::Document>&)>;

TDocumentsReglement ComposerDocumentsReglement(const TChoixDocuments& choix, const TDonneesDocuments& d);

// The list of a settlement's node: by establishment, then payment account, each with its total;
// the bank details as RIB and domiciliation, or IBAN and BIC for a SEPA row; "Total général".
// `intitule` follows "ETABLISSEMENT : " in the title.
std::unique_ptr<report::Report> CreerListeReglement(const std::vector<TLigneDetailReglement>& lignes,
                                                    const TEntetePage& entete, const QString& intitule, bool attente,
                                                    QChar zone);

// The mentions of the slip's copies: three in zone "T", one blank elsewhere.
QStringList VoletsBordereau(QChar zone);

}  // namespace qor::ledrin::settlement
