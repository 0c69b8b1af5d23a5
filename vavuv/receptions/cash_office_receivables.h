#pragma once
// The receivables the cash office received, as its list window shows them: filtered by quarter or
// receipt nature and sorted three ways, one receivable with its first due date, the print due date
// by due date through the reception's report, and the XML (UTF-16) and dBase IV extractions. What
// remains to collect never shows below zero. Nothing here writes to the base.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::vavuv::receptions {

// Selection 0 "Tous", 1 "Un trimestre", 2 "Une nature de recettes"; sort 0 "Nature de recettes",
// 1 "Référence", 2 "Numéro de créance".
struct FiltreCreances {
    int selection = 0;
    int tri = 0;
    QString nature;     // the nature's code (selection 2)
    QString trimestre;  // the quarter ("0" when none is chosen; selection 1)
};

struct CreanceRegie {
    std::int64_t id = 0;
    QString numero, origine, origineLibelle, nature, natureLibelle, reference, debiteur, trimestre;
    QString adresse1, adresse2, codePostal, ville, utilisee;
    Currency montant, realise;
    // MONTANT less MONTANT_REALISE, zero when collected beyond.
    Currency Reste() const { return montant > realise ? montant - realise : Currency(); }
};

// One due date as the print and the extractions take it.
struct EcheanceRegie {
    CreanceRegie creance;
    QDate date;
    Currency montant;  // the due date's amount
    Currency reste;    // its own remaining amount (the collected part spread in date order)
};

// The collected amount spread over due dates in date order: each takes at most its amount.
std::vector<Currency> PartsEcheances(Currency realise, const std::vector<Currency>& montants);
// "Elève", "Recette", "Revt.", "Rec.Ext.", "Mémoire"; empty for anything else.
QString LibelleOrigineExtraction(const QString& origine);

class TdmCreancesRegisseurs : public posting::TdmRegiesMod {
  public:
    using posting::TdmRegiesMod::TdmRegiesMod;

    std::vector<CreanceRegie> OuvrirListe(const FiltreCreances& filtre);
    // The grid's dataset: CREANCE_VAVUV_ID, NUMERO, PAR_VALEUR, CODE, REFERENCE, MONTANT, RESTE (never
    // below zero, null when nothing was collected), DEBITEUR, then the rest of the receivable.
    db::Query& OuvrirGrille(const FiltreCreances& filtre);
    // The distinct quarters other than 0, ascending; the natures used (code, label) by code.
    QStringList Trimestres();
    std::vector<std::pair<QString, QString>> Natures();
    std::optional<CreanceRegie> Rechercher(std::int64_t id);
    QDate PremiereEcheance(std::int64_t id);
    // Position of the first receivable of `liste` whose reference begins with `texte` (case
    // ignored); -1 when none.
    static int Atteindre(const std::vector<CreanceRegie>& liste, const QString& texte);

    std::vector<EcheanceRegie> OuvrirImpression(const FiltreCreances& filtre);
    // EQorError "Aucune créance à imprimer." when the list is empty.
    std::unique_ptr<report::Report> Imprimer(const FiltreCreances& filtre, const QString& natureTexte);

    // The extraction to `chemin` (format 0 dBase, 1 XML), whole or nothing. EQorError with the text
    // to show: "Espace disque insuffisant" for a full disk, else "Création du fichier impossible.
    // Extraction non effectuée." (logged). The information to show on success is kExtractionFaite.
    void Extraire(const QString& chemin, int format, const FiltreCreances& filtre);
    static inline const QString kExtractionFaite = QStringLiteral("Les créances ont été extraites avec succès.");

  private:
    std::unique_ptr<db::Query> qrGrille_;
    QString conditions(const FiltreCreances& f, db::NamedValues& v) const;
    void ecrireXml(const QString& chemin, const std::vector<EcheanceRegie>& lignes);
    void ecrireDbf(const QString& chemin, const std::vector<EcheanceRegie>& lignes);
};

}  // namespace qor::vavuv::receptions
