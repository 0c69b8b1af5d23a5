// The transfer of a cash office's receivables. Every value reaches SQL bound; the base is only read.
#include "ledrin/receipts/cash_office/receivables_transfer.h"

#include <algorithm>

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transfers.h"
#include "framework/user.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::cash_office {

namespace {

// std::int64_t is long on some platforms and long long on others; the cast hands db::Value the
// same type on both, so the identifiers bound below compile alike everywhere.
db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// The transferable receivables of the régisseur in the establishment (the nature's account, the
// authorisation transferred and open, the nature transferred and usable, the receivable open).
const char* const kTransferables =
    "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' "
    "JOIN NATURES_RECETTES N ON N.COMPTE_CG_ID = V.COMPTE_CG_ID AND N.TRANSFERE = 'O' AND N.UTILISABLE = 'O' "
    "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = N.HABILITATION_VAVUV_ID AND H.TRANSFERE = 'O' "
    "AND H.DATE_CLOTURE IS NULL AND H.TYPE_HABILITATION_ID <> 'RA' "
    "WHERE H.ETABLISSEMENT_ID = :e AND H.REGISSEUR_ID = :r AND C.ETABLISSEMENT_ID = :e AND C.EN_ATTENTE = 'N' "
    "AND C.MONTANT_REALISE < V.MONTANT_TOTAL";

// These four helpers build a DBF column from its name, type letter, width and decimals. Only the
// text column chooses its width; amounts are fixed at 19 positions with 3 decimals, dates at 8 and
// logicals at 1.
dbf::DbfField C(const char* n, int l) { return {QString::fromLatin1(n), 'C', l, 0}; }
dbf::DbfField N(const char* n) { return {QString::fromLatin1(n), 'N', 19, 3}; }
dbf::DbfField D(const char* n) { return {QString::fromLatin1(n), 'D', 8, 0}; }
dbf::DbfField L(const char* n) { return {QString::fromLatin1(n), 'L', 1, 0}; }

}  // namespace

// Spreads the amount realised on a receivable over its rows, giving one credit per row at the same
// index as in the list. With 150 realised and rows of 100 and 80, the credits are 100 and 50.
// Anything left after a number's last row is dropped, and an empty list gives an empty result.
std::vector<Currency> CreditsLignes(const std::vector<CreanceTransferee>& liste) {
    std::vector<Currency> credits;
    credits.reserve(liste.size());
    Currency reste;
    for (std::size_t r = 0; r < liste.size(); ++r) {
        // A receivable is a run of adjacent rows with the same number. The amount is taken from
        // the run's first row only, so adding it again on later rows would credit it twice; a
        // number that comes back after another one starts afresh.
        if (r == 0 || liste[r].numero != liste[r - 1].numero) reste = liste[r].montantRealise;
        const Currency credit = std::min(reste, liste[r].montantTotal);
        reste -= credit;
        credits.push_back(credit);
    }
    return credits;
}

// The set of files that Transferer deletes, checks for and zips. GenererFichiers writes the same
// three names as literals, so a name has to change in both places or the presence check fails.
const QStringList& FichiersCreances() {
    static const QStringList f{QStringLiteral("CADATE.DBF"), QStringLiteral("FCAREG.DBF"), QStringLiteral("FLCAREG.DBF")};
    return f;
}

TdmTransfertCreances::TdmTransfertCreances(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// Lists the establishments, as identifier and name, that keep general accounts and receipts and
// have an authorisation to transfer. RANG puts the one that is its own agency first. For that one
// the authorisation counts as open while VALIDATION_CLOTURE is 'N'; for the others, while
// DATE_CLOTURE is null, which is the test the other queries here apply to every establishment.
std::vector<std::pair<QString, QString>> TdmTransfertCreances::RechercherEtablissements() {
    // The refresh is skipped while a transaction is open. The two lists of receivables and their
    // count follow the same rule, whereas RechercherRegisseurs and LireHabilitation read without
    // asking for a refresh.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // With no user in the session, -1 makes the ":u < 0" branch true and the ACCEDE test no longer
    // filters; with a user, only the establishments granted to that identifier come out.
    const long long utilisateur = ctx_.user ? ctx_.user->UtilisateurId() : -1;
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT E.ETABLISSEMENT_ID, E.PATRONYME, CASE WHEN E.ETABLISSEMENT_ID = E.AGENCE_ID THEN 1 ELSE 2 END AS RANG "
        "FROM ETABLISSEMENTS E WHERE E.COMPTA_GENE = 'O' AND E.ENCAISSEMENTS = 'O' "
        "AND (:u < 0 OR EXISTS (SELECT 1 FROM ACCEDE A WHERE A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND A.UTILISATEUR_ID = :u)) "
        "AND EXISTS (SELECT 1 FROM HABILITATIONS_REGIES H WHERE H.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID "
        "AND H.TYPE_HABILITATION_ID <> 'RA' AND H.TRANSFERE = 'O' AND (CASE WHEN E.ETABLISSEMENT_ID = E.AGENCE_ID "
        "THEN H.VALIDATION_CLOTURE = 'N' ELSE H.DATE_CLOTURE IS NULL END)) ORDER BY RANG, E.ETABLISSEMENT_ID"),
        {{QStringLiteral("u"), db::Value(utilisateur)}});
    std::vector<std::pair<QString, QString>> r;
    for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed());
    return r;
}

// DISTINCT is needed because a régisseur holding several open authorisations in the establishment
// would otherwise appear once for each. The identifier goes with the name and also ends the sort,
// so namesakes stay apart and in a fixed order.
std::vector<std::pair<std::int64_t, QString>> TdmTransfertCreances::RechercherRegisseurs(const QString& etablissementId) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT DISTINCT R.REGISSEUR_ID, R.NOM FROM REGISSEURS R JOIN HABILITATIONS_REGIES H ON H.REGISSEUR_ID = R.REGISSEUR_ID "
        "WHERE H.ETABLISSEMENT_ID = :e AND H.TYPE_HABILITATION_ID <> 'RA' AND H.TRANSFERE = 'O' AND H.DATE_CLOTURE IS NULL "
        "ORDER BY R.NOM, R.REGISSEUR_ID"),
        {{QStringLiteral("e"), etablissementId}});
    std::vector<std::pair<std::int64_t, QString>> r;
    for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed());
    return r;
}

// Counts receivables, not rows: the joins can return one receivable several times, for instance
// when two natures share its account. The count shares its conditions with OuvrirListeCreances but
// not the direct-debit exclusion, so it need not equal the size of that list.
int TdmTransfertCreances::CompterCreances(const QString& etablissementId, std::int64_t regisseurId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                              QStringLiteral("SELECT COUNT(DISTINCT C.CREANCE_ID) ") + QString::fromLatin1(kTransferables),
                                              {{QStringLiteral("e"), etablissementId}, {QStringLiteral("r"), I(regisseurId)}}));
}

// Adds to the shared conditions the exclusion of direct debits: the pupil's debtor accepts them,
// the account has the 'FRSCO' function and the receivable is not earlier than the start of the
// debits. One dated the day before that start stays in the list, one dated that very day leaves
// it, and a missing date on either side counts as covered. Sorting by nature first keeps together
// the rows that CreerListeCreances subtotals.
std::vector<CreanceTransferee> TdmTransfertCreances::OuvrirListeCreances(const QString& etablissementId, std::int64_t regisseurId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // Receivables collected by direct debit stay with the accounting post.
    const QString sql = QStringLiteral(
        "SELECT C.CREANCE_ID, N.CODE, C.ORIGINE, C.FACTURE, C.NUMERO, V.MONTANT_TOTAL, V.REFERENCE, V.DEBITEUR, V.ADRESSE_1, "
        "V.ADRESSE_2, V.CODE_POSTAL, V.VILLE, C.TRIMESTRE_ID, C.DATE_CREANCE, C.MONTANT_REALISE ") +
        QString::fromLatin1(kTransferables) + QStringLiteral(
        " AND NOT EXISTS (SELECT 1 FROM ELEVES EL JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
        "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID "
        "JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'FRSCO' "
        "WHERE EL.NUMERO = C.NUMERO_ELEVE AND EL.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND D.OK_POUR_PRELEVER = 'O' "
        "AND (D.DEBUT_PRELEV IS NULL OR C.DATE_CREANCE IS NULL OR C.DATE_CREANCE >= D.DEBUT_PRELEV)) "
        "ORDER BY N.CODE, V.REFERENCE, C.CREANCE_ID");
    auto q = db::OpenStatement(dm_.MyConnection(), sql,
                               {{QStringLiteral("e"), etablissementId}, {QStringLiteral("r"), I(regisseurId)}});
    std::vector<CreanceTransferee> r;
    for (q->First(); !q->Eof(); q->Next()) {
        CreanceTransferee c;
        // Fields are read by position, so these indexes follow the order of the SELECT; a column
        // added in the middle shifts every index after it.
        c.creanceId = q->Fields(0).AsLargeInt();
        c.natureRecette = q->Fields(1).AsString().trimmed();
        c.origine = q->Fields(2).AsString().trimmed();
        c.facture = q->Fields(3).AsString().trimmed();
        c.numero = q->Fields(4).AsString().trimmed();
        c.montantTotal = q->Fields(5).AsCurrency();
        c.reference = q->Fields(6).AsString().trimmed();
        c.debiteur = q->Fields(7).AsString().trimmed();
        c.adresse1 = q->Fields(8).AsString().trimmed();
        c.adresse2 = q->Fields(9).AsString().trimmed();
        c.codePostal = q->Fields(10).AsString().trimmed();
        c.ville = q->Fields(11).AsString().trimmed();
        // A null term becomes 0, which the printed list shows as a blank and GenererFichiers
        // writes as the digit 0.
        c.trimestre = q->Fields(12).IsNull() ? 0 : static_cast<int>(q->Fields(12).AsInteger());
        // When the column is null the date stays invalid; both the report and the DBF writer test
        // isValid() before using it.
        if (!q->Fields(13).IsNull()) c.dateCreance = q->Fields(13).AsDate();
        c.montantRealise = q->Fields(14).AsCurrency();
        r.push_back(std::move(c));
    }
    return r;
}

// Reads the open, transferable authorisation of the régisseur, or nothing if there is none. The
// left joins keep an authorisation that has no receipts account. Only the first row is used, so
// among several authorisations the one with the lowest HABILITATION_VAVUV_ID wins.
std::optional<HabilitationTransfert> TdmTransfertCreances::LireHabilitation(const QString& etablissementId, std::int64_t regisseurId) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT H.ETABLISSEMENT_ID, G.NUMERO, H.DATE_HABILITATION, H.NUMERO FROM HABILITATIONS_REGIES H "
        "LEFT JOIN HABILITATIONS_REGIES_RECETTES HR ON HR.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = HR.COMPTE_HABILITATION_ID "
        "WHERE H.ETABLISSEMENT_ID = :e AND H.REGISSEUR_ID = :r AND H.TYPE_HABILITATION_ID <> 'RA' AND H.TRANSFERE = 'O' "
        "AND H.DATE_CLOTURE IS NULL ORDER BY H.HABILITATION_VAVUV_ID"),
        {{QStringLiteral("e"), etablissementId}, {QStringLiteral("r"), I(regisseurId)}});
    if (q->IsEmpty()) return std::nullopt;
    HabilitationTransfert h;
    h.etablissementId = q->Fields(0).AsString().trimmed();
    h.compteHabilitation = q->Fields(1).AsString().trimmed();
    if (!q->Fields(2).IsNull()) h.dateHabilitation = q->Fields(2).AsDate();
    h.numero = static_cast<int>(q->Fields(3).AsInteger());
    return h;
}

// Returns -1 when no authorisation matches. A database error is logged and thrown again, so
// callers can tell a missing authorisation from a failed query.
int TdmTransfertCreances::GetNumeroVavuv(std::int64_t regisseurId, const QString& etablissementId) {
    try {
        const auto h = LireHabilitation(etablissementId, regisseurId);
        return h ? h->numero : -1;
    } catch (const std::exception&) {
        dm_.Log('I', QStringLiteral("LEDRIN : Erreur lors de la recherche du numéo de la régie !"),
                QStringLiteral("TdmTransfertCreances.GetNumeroVavuv"));
        throw;
    }
}

// True only when exactly one row of REGIES carries this number in the establishment; none or
// several both give false. Errors are logged and passed on rather than turned into false.
bool TdmTransfertCreances::AMemeImplantation(const QString& etablissementId, int numero) {
    try {
        return db::ScalarInteger(dm_.MyConnection(),
                                 QStringLiteral("SELECT COUNT(*) FROM REGIES WHERE ETABLISSEMENT_ID = :e AND NUMERO = :n"),
                                 {{QStringLiteral("e"), etablissementId}, {QStringLiteral("n"), numero}}) == 1;
    } catch (const std::exception&) {
        dm_.Log('I', QStringLiteral("LEDRIN : Erreur lors de la détermination de la même implantation !"),
                QStringLiteral("TdmTransfertCreances.AMemeImplantation"));
        throw;
    }
}

// Builds the printed preview from the same query that Transferer uses, without writing any file.
std::unique_ptr<report::Report> TdmTransfertCreances::ListeAvantTransfert(const QString& etablissementId, std::int64_t regisseurId,
                                                                         const QString& nomRegisseur) {
    auto liste = OuvrirListeCreances(etablissementId, regisseurId);
    TEntetePage entete = TEntetePage::Lire(dm_.MyConnection(), etablissementId);
    // The session's exercise and working date replace those read for the establishment only when
    // they are set; a zero exercise or an invalid date leaves the header's own values.
    if (ctx_.anneeExercice > 0) entete.exercice = ctx_.anneeExercice;
    if (ctx_.dateTravail.isValid()) entete.dateTravail = ctx_.dateTravail;
    return CreerListeCreances(liste, entete, nomRegisseur);
}

// Fills three tables from the list: FCAREG gets one record per receivable, FLCAREG one per row,
// CADATE a single one. Two adjacent rows of 100 and 80 under one number, with 60 realised, give
// one FCAREG record of 100 and 60, then FLCAREG records of 100 with 60 and 80 with 0. The tables
// are complete before the first is saved, so an exception while filling them leaves no file
// behind.
void TdmTransfertCreances::GenererFichiers(const QString& dossier, const std::vector<CreanceTransferee>& liste,
                                           const HabilitationTransfert& habilitation, const QDate& dateTravail) {
    const auto coupe = [](const QString& t, int l) { return t.left(l); };
    // The setters below address columns by their rank in this list, counted from 0; moving a
    // column means renumbering them.
    dbf::DbfTable fca({C("ETSNUM", 8), C("CANUM", 13), C("CAORI", 1), C("C4CODE", 7), C("CAREF", 30), C("CARESP", 40),
                       C("CAADRESP", 40), C("CACORESP", 30), C("CACDPRESP", 5), C("CABDRESP", 40), L("CACRE"), N("CATDEB"),
                       N("CATCRED"), C("CASELED", 1), L("CAUTIL"), C("CAFACTN", 13)});
    // Ranks 5 to 7 (CALRAP, CADRAP, CADELAI) are never assigned below; they keep whatever
    // AppendRecord gives them.
    dbf::DbfTable flc({C("CATRIM", 1), C("CANUM", 13), D("CADATE"), N("CADEBIT"), N("CACREDIT"), C("CALRAP", 1), D("CADRAP"),
                       D("CADELAI"), L("CAUTIL"), C("C4CODE", 7)});
    const std::vector<Currency> credits = CreditsLignes(liste);
    QString precedent;
    for (std::size_t r = 0; r < liste.size(); ++r) {
        const CreanceTransferee& c = liste[r];
        // Same test as in CreditsLignes, so a new FCAREG record begins exactly where the realised
        // amount is taken up again. The comparison uses the full number, before it is cut to 13
        // characters.
        if (r == 0 || c.numero != precedent) {
            const int i = fca.AppendRecord();
            const QStringList valeurs{habilitation.etablissementId, c.numero, c.origine.left(1), c.natureRecette, c.reference,
                                      c.debiteur, c.adresse1, c.ville, c.codePostal, c.adresse2};
            // These widths repeat those of the first ten FCAREG columns and must change with them.
            // The values follow column order, not address order: the town comes before the
            // postcode and the second address line comes last.
            const int largeurs[] = {8, 13, 1, 7, 30, 40, 40, 30, 5, 40};
            for (int k = 0; k < valeurs.size(); ++k) fca.SetString(i, k, coupe(valeurs[k], largeurs[k]));
            fca.SetBoolean(i, 10, false);
            fca.SetCurrency(i, 11, c.montantTotal);
            fca.SetCurrency(i, 12, c.montantRealise);
            fca.SetString(i, 13, QStringLiteral(" "));
            fca.SetBoolean(i, 14, false);
            fca.SetString(i, 15, coupe(c.facture, 13));
        }
        precedent = c.numero;
        const Currency credit = credits[r];
        const int i = flc.AppendRecord();
        flc.SetString(i, 0, QString::number(c.trimestre).left(1));
        flc.SetString(i, 1, coupe(c.numero, 13));
        // An undated receivable leaves CADATE unassigned instead of writing an invalid date.
        if (c.dateCreance.isValid()) flc.SetDate(i, 2, c.dateCreance);
        flc.SetCurrency(i, 3, c.montantTotal);
        flc.SetCurrency(i, 4, credit);
        flc.SetBoolean(i, 8, false);
        flc.SetString(i, 9, coupe(c.natureRecette, 7));
    }
    // The date record names the authorisation even when no receivable goes.
    dbf::DbfTable cad({D("ZCADATE"), D("ZCADHAB"), C("ZCAETSN", 8), C("ZCAREGIE", 10)});
    const int i = cad.AppendRecord();
    if (dateTravail.isValid()) cad.SetDate(i, 0, dateTravail);
    if (habilitation.dateHabilitation.isValid()) cad.SetDate(i, 1, habilitation.dateHabilitation);
    cad.SetString(i, 2, coupe(habilitation.etablissementId, 8));
    cad.SetString(i, 3, coupe(habilitation.compteHabilitation, 10));
    // With an empty list, FCAREG and FLCAREG are still saved, without records, because the
    // transfer expects all three files.
    fca.Save(dossier + QStringLiteral("/FCAREG.DBF"));
    flc.Save(dossier + QStringLiteral("/FLCAREG.DBF"));
    cad.Save(dossier + QStringLiteral("/CADATE.DBF"));
}

// Runs the whole transfer: authorisation, files, archive, log entry. False means no authorisation
// was found, a file is absent or the archive failed; exceptions reach the caller. The log entry is
// written only after the archive succeeds.
bool TdmTransfertCreances::Transferer(const QString& etablissementId, std::int64_t regisseurId, const QString& dossierTravail,
                                      const QString& destination) {
    const auto habilitation = LireHabilitation(etablissementId, regisseurId);
    if (!habilitation) return false;
    TdmTransferts transferts(dm_, ctx_);
    // Leftovers from an earlier run go first; otherwise they could satisfy the presence check
    // below and be archived in place of the current files.
    TdmTransferts::SupprimeFichiers(dossierTravail, FichiersCreances());
    try {
        // The list is read again here, not taken from the preview, so the files can differ from a
        // list printed earlier if receivables have changed since.
        GenererFichiers(dossierTravail, OuvrirListeCreances(etablissementId, regisseurId), *habilitation, ctx_.dateTravail);
        // The archive is attempted only if all the files are there. Either failure removes the
        // work files before returning false, as does the handler below before rethrowing.
        if (!TdmTransferts::FichiersPresents(dossierTravail, FichiersCreances()) ||
            !transferts.ZipTransfert(dossierTravail, NormaliserDossierTransfert(destination), FichiersCreances(), 0,
                                     PartieEtablissementRegie(etablissementId, habilitation->numero), QStringLiteral("CREANCES"))) {
            TdmTransferts::SupprimeFichiers(dossierTravail, FichiersCreances());
            return false;
        }
    } catch (...) {
        TdmTransferts::SupprimeFichiers(dossierTravail, FichiersCreances());
        throw;
    }
    dm_.GetLog(423, QString(), QStringLiteral("frmAssistTransfertCreances.Executer"));
    return true;
}

// Lays out the landscape list: rows are loaded into a table source, then come the page header with
// its column titles, the detail line, a subtotal per nature and the establishment's total. The
// report owns its source, and its callbacks hold copies of what they need, so the arguments may
// disappear once it is returned.
std::unique_ptr<report::Report> CreerListeCreances(const std::vector<CreanceTransferee>& liste, const TEntetePage& entete,
                                                   const QString& regisseur) {
    using report::Band;
    using report::BandKind;
    using report::ComputedValue;
    using report::RenderContext;
    // These names are the link to the columns, sums and group below, which look them up as text;
    // the values of addRow follow the same order.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("NATURE_RECETTE"), QStringLiteral("ORIGINE"), QStringLiteral("NUMERO_CREANCE"),
                    QStringLiteral("REFERENCE"), QStringLiteral("DEBITEUR"), QStringLiteral("TRIMESTRE"),
                    QStringLiteral("DATE_CREANCE"), QStringLiteral("MONTANT_TOTAL"), QStringLiteral("RESTE")});
    const std::vector<Currency> credits = CreditsLignes(liste);
    for (std::size_t r = 0; r < liste.size(); ++r) {
        const CreanceTransferee& c = liste[r];
        // Must stay the same test as in CreditsLignes, so that the printed total falls on the row
        // where the credit starts.
        const bool premiere = r == 0 || c.numero != liste[r - 1].numero;
        // The total prints on a receivable's first row only, and only what prints is summed.
        source->addRow({c.natureRecette, c.origine, c.numero, c.reference, c.debiteur,
                        c.trimestre > 0 ? QString::number(c.trimestre) : QString(),
                        c.dateCreance.isValid() ? QVariant(c.dateCreance) : QVariant(),
                        premiere ? QVariant::fromValue(c.montantTotal) : QVariant(), QVariant::fromValue(c.montantTotal - credits[r])});
    }

    auto rep = std::make_unique<report::Report>();
    rep->setTitle(QString::fromUtf8("Aperçu/Impression des créances par régisseur"));
    rep->setDocumentName(QStringLiteral("Creances avant transfert vavuv"));
    rep->pageSetup().orientation = report::Orientation::Landscape;
    rep->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = rep->defaultFont();
    police.setPointSizeF(8);
    rep->setDefaultFont(police);
    rep->setDataSource(std::move(source));
    constexpr double largeur = 284, h = 4.5;
    Band& tete = AjouterEntetePage(*rep, entete, QStringLiteral("LISTES DES CREANCES AVANT TRANSFERT VERS LA VAVUV"),
                                   QStringLiteral("Exercice "), TStyleEntete::AcademieDeAdresse);
    // The shared header already has a height, so the régisseur's line starts beneath it. If it is
    // 20 high, the line sits at 20, the titles at 26.5 and the band ends at 35.5.
    const double yRegisseur = tete.height();
    tete.addText(QString::fromUtf8("Régisseur"), QRectF(0, yRegisseur, 24, h)).setBold(true);
    tete.addText(regisseur, QRectF(24, yRegisseur, 110, h));
    struct Colonne {
        const char *titre, *champ;
        double x, w;
        bool montant;
    };
    // The columns touch: each x is the previous x plus its width, from 0 up to 248 + 36 = 284, the
    // value of largeur. Changing one width means shifting every column to its right, and the
    // totals too if the amounts move.
    const Colonne cols[] = {{"Nature de\nrecettes", "NATURE_RECETTE", 0, 24, false},
                            {"Orig.", "ORIGINE", 24, 10, false},
                            {"Numéro de\ncreance", "NUMERO_CREANCE", 34, 28, false},
                            {"Référence", "REFERENCE", 62, 56, false},
                            {"Débiteur", "DEBITEUR", 118, 64, false},
                            {"Trim.", "TRIMESTRE", 182, 10, false},
                            {"Date", "DATE_CREANCE", 192, 20, false},
                            {"Montant\nTotal", "MONTANT_TOTAL", 212, 36, true},
                            {"Reste à réaliser", "RESTE", 248, 36, true}};
    const double yTitres = yRegisseur + h + 2;
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, yTitres, c.w, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    tete.setHeight(yTitres + 9);

    Band& ligne = rep->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        const QString champ = QString::fromLatin1(c.champ);
        if (c.montant) {
            // The callback runs when the report is rendered, after this function has returned, so
            // it copies the field name; a reference to the loop's column would dangle. The null
            // test leaves the total blank on a receivable's later rows instead of printing a zero.
            ligne.addComputed(
                     [champ](const RenderContext& ctx) -> ComputedValue {
                         return ctx.isNull(champ) ? QString() : MontantToStr(ctx.currency(champ));
                     },
                     QRectF(c.x, 0, c.w - 1, h))
                .setAlignment(Qt::AlignRight);
        } else if (champ == QLatin1String("DATE_CREANCE")) {
            // Dates go through the header's own formatting, hence the copy of entete in the
            // callback; an undated receivable prints an empty cell.
            ligne.addComputed(
                [entete, champ](const RenderContext& ctx) -> ComputedValue {
                    const QDate d = ctx.value(champ).toDate();
                    return d.isValid() ? entete.Date(d) : QString();
                },
                QRectF(c.x + 0.5, 0, c.w - 1, h));
        } else {
            ligne.addField(champ, QRectF(c.x + 0.5, 0, c.w - 1, h));
        }
    }
    ligne.setHeight(h + 0.5);

    // Fills a total band for both the nature and the establishment. An empty code means the label
    // is read from the current row's nature at print time; otherwise the given text is printed.
    // The outer lambda may capture by reference because it is called only within this function,
    // but the inner ones copy their values since they run later.
    const auto totaux = [&](Band& b, const QString& libelle, const QString& code, const QString& total,
                            const QString& reste) {
        b.addLine(QLineF(212, 0.5, largeur, 0.5), 0.4);
        b.addText(libelle, QRectF(0, 1.5, 60, h)).setBold(true);
        b.addComputed([code](const RenderContext& ctx) -> ComputedValue { return code.isEmpty() ? ctx.text(QStringLiteral("NATURE_RECETTE")) : code; },
                      QRectF(62, 1.5, 56, h))
            .setBold(true);
        // The positions 212 and 248 and the width 35 repeat those of the two amount columns (36
        // less 1), so totals line up under the figures they add.
        for (const auto& [nom, x] : {std::pair{total, 212.0}, std::pair{reste, 248.0}})
            b.addComputed([nom](const RenderContext& ctx) -> ComputedValue { return MontantToStr(ctx.variable(nom)); },
                          QRectF(x, 1.5, 35, h))
                .setAlignment(Qt::AlignRight);
        b.setHeight(h + 3);
    };
    // The two nature sums restart with each group named "nature", the name given to addGroup
    // below; the two establishment sums have no reset and run to the end of the list.
    rep->addSum(QStringLiteral("totalNature"), QStringLiteral("MONTANT_TOTAL")).resetOnGroup(QStringLiteral("nature"));
    rep->addSum(QStringLiteral("resteNature"), QStringLiteral("RESTE")).resetOnGroup(QStringLiteral("nature"));
    rep->addSum(QStringLiteral("totalEtab"), QStringLiteral("MONTANT_TOTAL"));
    rep->addSum(QStringLiteral("resteEtab"), QStringLiteral("RESTE"));
    // A subtotal closes when the nature changes from one row to the next, so it relies on the list
    // being sorted by nature; scattered rows would produce several partial subtotals.
    report::Group& nature = rep->addGroup(QStringLiteral("nature"), QStringLiteral("NATURE_RECETTE"));
    // The nature is already printed on each detail line and in the footer, so the group's header
    // stays hidden.
    nature.header().setVisible(false);
    totaux(nature.footer(), QStringLiteral("Total nature de recette"), QString(), QStringLiteral("totalNature"),
           QStringLiteral("resteNature"));
    totaux(rep->addBand(BandKind::Summary), QString::fromUtf8("Total établissement"), entete.etablissementId,
           QStringLiteral("totalEtab"), QStringLiteral("resteEtab"));
    // The rule that closes a full page; the last page ends on the establishment's total instead.
    Band& pied = rep->addBand(BandKind::PageFooter);
    pied.addLine(QLineF(0, 1, largeur, 1)).setName(QStringLiteral("FiletPied"));
    pied.setHeight(3);
    // The callback finds the line by the name given above, so both must match. It sets visibility
    // both ways at each printing, so a line hidden on the last page reappears if the report is
    // rendered again.
    pied.setBeforePrint([](report::BandEvent& e) {
        if (auto* filet = e.band().findItem(QStringLiteral("FiletPied"))) filet->setVisible(!e.isLastPage());
    });
    return rep;
}

}  // namespace qor::ledrin::cash_office
