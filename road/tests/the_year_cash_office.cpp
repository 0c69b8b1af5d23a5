// The cash office's end of period in the year.
#include "framework/message_dialog.h"
#include "framework/receptions.h"
#include "framework/tools.h"
#include "framework/transfers.h"
#include "ledrin/receipts/cash_office/regisseur_receipts.h"
#include "ledrin/receipts/cash_office/regrec_reception.h"
#include "pilvo/transfers/dao_reception.h"
#include "road/tests/the_year.h"
#include "vavuv/closing/end_of_period.h"
#include "vavuv/closing/sub_journal_recap.h"
#include "vavuv/operations/operations.h"

namespace qor::road::annee {

namespace {

// A print as the preview would give it in the headless run: the PDF's pages read back.
QStringList Imprimer(report::Report& etat) {
    // The rendered document stays in a local because the headless run takes it by reference and
    // has to find it alive until the PDF is written. The result is one string per page, which
    // callers join with a form feed when they search across pages.
    const auto doc = etat.render();
    return PagesPdf(report::runHeadless(etat, *doc, *report::headless()));
}

// The fields each receiver reads in the cash office's sets, as dbfread names them ("NAME type
// width.decimals"): general accounting's reception of the receipts, the budget program's of the
// expenses. A set laid out otherwise is refused there.
const std::map<QString, QStringList>& DispositionRegie(int cote) {
    // Keyed by table name, and built once on the first call, so the reference handed back stays
    // valid for the whole run. The caller looks for each entry among the table's fields as an
    // exact string: a changed width fails, while an extra field or another order of fields passes.
    static const std::map<QString, QStringList> recettes{
        {QStringLiteral("TRENC.DBF"),
         {QStringLiteral("ETSNUM C 8.0"), QStringLiteral("C545 C 10.0"), QStringLiteral("CRNUM N 5.0"), QStringLiteral("CRTOT N 19.3"),
          QStringLiteral("CRCL5 C 7.0"), QStringLiteral("CRRESP C 30.0"), QStringLiteral("CRADMIS C 1.0"), QStringLiteral("CRNCHEQ C 15.0")}},
        {QStringLiteral("TRLENC.DBF"),
         {QStringLiteral("ETSNUM C 8.0"), QStringLiteral("C545 C 10.0"), QStringLiteral("CRNUM N 5.0"), QStringLiteral("CANUM C 13.0"),
          QStringLiteral("CATRIM C 1.0"), QStringLiteral("CRDATE D 8.0"), QStringLiteral("CRMONT N 19.3"), QStringLiteral("CRREF C 30.0"),
          QStringLiteral("CRCL4 C 7.0"), QStringLiteral("CREXT C 1.0")}},
        {QStringLiteral("REFTRE.DBF"), {QStringLiteral("XTREANEX N 4.0"), QStringLiteral("XTRENATP N 19.3"), QStringLiteral("XTRENTRE N 5.0")}}};
    static const std::map<QString, QStringList> depenses{
        {QStringLiteral("DEPTRE.DBF"),
         {QStringLiteral("ANEX N 4.0"), QStringLiteral("REGNUM N 4.0"), QStringLiteral("NTRCB N 4.0"), QStringLiteral("SEPA C 1.0"),
          QStringLiteral("REGREG C 40.0"), QStringLiteral("IBAN C 34.0"), QStringLiteral("BIC C 11.0"), QStringLiteral("RIB C 30.0"),
          QStringLiteral("REP L 1.0")}},
        {QStringLiteral("TRDEP.DBF"),
         {QStringLiteral("ETSNUM C 8.0"), QStringLiteral("DEJA L 1.0"), QStringLiteral("FGRSOC C 30.0"), QStringLiteral("C543 C 10.0"),
          QStringLiteral("DEPNUM N 6.0")}},
        {QStringLiteral("TRLDEP.DBF"),
         {QStringLiteral("DEPNUM N 6.0"), QStringLiteral("SERVCODE C 6.0"), QStringLiteral("C4NCMPTE C 10.0"), QStringLiteral("DEPMNAT N 20.4"),
          QStringLiteral("DEPLIB C 30.0"), QStringLiteral("DEPDATE D 8.0")}}};
    // Any side other than cpAvances gets the receipts' layout; there is no refusal of an unknown
    // side here.
    return cote == vavuv::closing::cpAvances ? depenses : recettes;
}

// The sum of one amount field over a table of the set, to the cent (false: a value dbfread does not
// read as an amount).
bool Somme(const FichierLu& f, const char* champ, Currency& total) {
    // The total restarts from zero, so a caller may pass a variable it has already used. An empty
    // table gives zero and true. When false is returned, the total holds the sum of the rows
    // before the unreadable one and must not be used.
    total = Currency();
    for (const auto& v : f.lignes) {
        // Going through QVariant to text lets a JSON number and a JSON string reach the same
        // parser, whichever form the reader gave the amount.
        const auto m = Currency::parse(v.toObject().value(QString::fromLatin1(champ)).toVariant().toString());
        if (!m) return false;
        total += *m;
    }
    return true;
}

}  // namespace

// M. LAMBERT's cash office closes its period on each side it holds, as the wizard runs it: the first
// page's checks (the previous period's set was received: the demonstration's receivers recorded
// period 1), then one transaction that writes the period and attaches its days; the receipts paid
// back or the expenses reimbursed at the end of the period through the wizard's own other
// operations; the periodic statement and the recapitulative sub-journal printed inside that
// transaction; the transfer folder checked; "Terminer" writes the period's set, commits and puts the
// set in place in the year's transfer folder. Each set is read back by dbfread with the fields its
// receiver reads, its amounts those of the base; the recapitulative sub-journal printed again after
// the commit gives the same figures. Then general accounting's first workstation receives the
// REGREC set as its reception wizard runs it, and the budget program's first the REGDEP set as
// expenses paid before authorisation: the mandating run came earlier in the year, so its DAO wait
// for the next one, at the set's amounts.
void LAnnee::FinDePeriodeDeLaRegie() {
    namespace cl = vavuv::closing;
    namespace op = vavuv::operations;
    // What one closed side leaves for its receiver: where the set lies, its period number and the
    // figures of the base to compare with. It is filled at the end of each turn of the loop and
    // read by the two receptions, once the cash office's own connection is gone.
    struct Envoye {
        QString dossier, zip;
        int numero = 0;
        Currency total;   // the period's documents in the base
        long long lignes = 0;  // their lines
    };
    // Declared outside the block below, whose end destroys the cash office's data module; the key
    // is the side, cpRecettes or cpAvances.
    std::map<int, Envoye> envois;
    {
    // The data module comes first in the block: the context and the modules that follow are built
    // on it, and being declared later they are destroyed before it.
    TdmMain dm;
    SessionContext ctx = PosteRegie(dm);
    vavuv::TdmRegies regies(dm, ctx);
    vavuv::TVavuv lambert;
    ASSERT_TRUE(regies.Charger(101, lambert));
    // The establishment is known only once the cash office is loaded, and has to be in the context
    // before the closing and journal modules are built from it in the loop.
    ctx.etablissementId = lambert.ETABLISSEMENT_ID;
    // The sides and their accounts, as the program's state reads them when the cash office is chosen.
    const vavuv::TypeHabilitation habilitation = regies.selectTypeHabilVavuv(lambert.VAVUV_ID);
    // As the tests below read it, type 0 holds receipts only, type 1 advances only and type 2
    // both. Type 2 therefore gives two turns of the loop, the receipts first.
    lambert.typeHabilitation = habilitation.type;
    lambert.compteAvance = habilitation.compteAvance;
    lambert.compteRecette = habilitation.compteRecette;
    auto& c = dm.MyConnection();
    Etape e(QStringLiteral("fin de période de la régie 101"));
    std::vector<int> cotes;
    if (lambert.typeHabilitation == 0 || lambert.typeHabilitation == 2) cotes.push_back(cl::cpRecettes);
    if (lambert.typeHabilitation == 1 || lambert.typeHabilitation == 2) cotes.push_back(cl::cpAvances);
    // Both receptions further down take their side's entry from the map, so a cash office with one
    // side would leave one of them without a set.
    ASSERT_EQ(cotes.size(), 2u) << "the demonstration's cash office 101 holds both sides";

    for (const int cote : cotes) {
        const QString nom = cote == cl::cpAvances ? QStringLiteral("avances") : QStringLiteral("recettes");
        // The names of the tables and key columns that differ between the sides. They are placed
        // in the SQL text with arg, since an identifier cannot be a bound parameter, and so most
        // queries are written once for both sides.
        const cl::NomsCote& noms = cl::Noms(cote);
        SCOPED_TRACE(nom.toStdString());
        // A new closing module for each side: its transaction opens with Ouvrir and ends with
        // Terminer, before the next side starts.
        cl::TdmAssistFinPeriode fin(dm, ctx, lambert);
        // Zero lets the closing go on; any other value is a message number, turned into its text
        // for the failure.
        const int refus = fin.ControlerPremierePage(cote);
        ASSERT_EQ(refus, 0) << dm.GetMessageTexte(refus).toStdString();
        // Read before Ouvrir, which writes the new period and would raise the maximum. With period
        // 1 alone in the table the result is 1 + 1 = 2; with no period at all it is 0 + 1 = 1,
        // which the next assertion rejects.
        const long long attendu = Entier(c, QStringLiteral("SELECT COALESCE(MAX(NUMERO_PERIODE), 0) + 1 FROM %1 WHERE VAVUV_ID = 101")
                                                 .arg(QLatin1String(noms.periodes)));
        ASSERT_GT(attendu, 1) << "the demonstration closed period 1";
        fin.Ouvrir(cote);
        // The number and the identifier exist only after Ouvrir. The number goes into the set's
        // name and its header, the identifier into the queries on the period's days.
        const int numero = fin.NumeroPeriode();
        const std::int64_t periode = fin.PeriodeId();
        EXPECT_EQ(numero, attendu) << "the period follows the committed ones";

        // The regularisation: what the side holds to hand over, through the wizard's own module.
        const Currency aRegulariser = fin.RG1_DonneesRegularisation(cote);
        // The group starts empty and may stay so: with nothing to hand over, its total is zero and
        // no operation is recorded.
        op::TGroupeOperation regularisation;
        regularisation.Groupe = cl::TdmAssistFinPeriode::GroupeRegularisation(cote);
        if (cote == cl::cpAvances) {
            // Advances go in one amount under the column kAutre, without a split by means of
            // payment. A zero or negative figure leaves the group empty.
            if (aRegulariser > Currency()) regularisation.Montant(op::kAutre) = aRegulariser;
        } else {
            // Each means pays back what it received, within 700's credit balance.
            Currency reste = fin.Operations().Limite(op::TGroupeOperation());
            const auto figures = fin.Operations().Figures();
            for (const op::Colonne col : {op::kCaisse, op::kDepot, op::kCheque, op::kChequeVacances}) {
                const auto& f = figures[static_cast<std::size_t>(col)];
                // A means that is hidden, or has nothing to pay back, is passed over, as are all
                // those after the limit is used up. The amount taken below is therefore strictly
                // positive.
                if (!f.visible || f.aReverser <= Currency() || reste <= Currency()) continue;
                const Currency m = std::min(f.aReverser, reste);
                regularisation.Montant(col) = m;
                reste -= m;
            }
        }
        if (!regularisation.Total().isZero()) {
            // The check comes before the recording and takes the same group. A refusal ends the
            // test here, with the period not committed.
            const auto controle = fin.Operations().Controler(regularisation, op::TGroupeOperation(), true, true);
            ASSERT_TRUE(controle.Accepte()) << controle.message << " " << controle.texte.toStdString();
            // Recorded before the two prints, so that the statement and the journal are drawn from
            // a period that already holds it; the journal's handover is compared with this total
            // further down.
            fin.Regulariser(regularisation);
            EXPECT_TRUE(fin.Regularise());
        }
        e.Ajouter(nom + QStringLiteral(" : période"), QString::number(numero));
        e.Ajouter(nom + QStringLiteral(" : à régulariser (solde ") + (cote == cl::cpAvances ? QStringLiteral("600)") : QStringLiteral("700)")),
                  aRegulariser);
        e.Ajouter(nom + QStringLiteral(" : régularisation (groupe ") + QString::number(regularisation.Groupe) + QLatin1Char(')'),
                  regularisation.Total());

        // The periodic statement of every nature of the period, inside the closing's transaction.
        auto natures = fin.Releves().ListerNatures(cote, periode);
        ASSERT_FALSE(natures.empty()) << "the period holds no line";
        auto releve = fin.Releves().EditerReleves(cote, periode, natures, QStringLiteral("OBSERVATIONS"));
        // The whitespace is collapsed after the pages are joined, so a heading is found even when
        // the PDF's text breaks it over several spaces, lines or pages.
        const QString texteReleve = Imprimer(*releve).join(QLatin1Char('\f')).simplified();
        EXPECT_TRUE(texteReleve.contains(cote == cl::cpAvances ? QStringLiteral("RELEVE PERIODIQUE POUR LA NATURE DE DEPENSES")
                                                               : QStringLiteral("RELEVE PERIODIQUE POUR LA NATURE DE RECETTES")));
        EXPECT_TRUE(texteReleve.contains(QStringLiteral("PERIODE DEBUTEE LE "))) << "period 2 is dated by period 1";

        // The recapitulative sub-journal, on the same connection: it sees the period being closed.
        cl::TdmHistoJourDivRecap recap(dm, ctx, lambert);
        // Preparer loads the period's figures; the totals, natures and days read from this object
        // afterwards depend on it.
        ASSERT_TRUE(recap.Preparer(periode, cote)) << "nothing to print for the period";
        // Kept as values, to be compared after the commit with those of a second journal object.
        const Currency total = recap.Total(), transfert = recap.Transfert();
        const db::NamedValues dePeriode{{QStringLiteral("P"), periode}};
        // The common tail of the sum here and of the count of documents further down, so both
        // cover the same rows. A document reaches its period through its operation and that
        // operation's day. A day has a separate period key for each side, hence the column name
        // given as %2.
        const QString duJour = QStringLiteral(" FROM %1 D JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = D.OPERATION_VAVUV_ID JOIN "
                                              "JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID WHERE O.VAVUV_ID = 101 AND J.%2 = :P")
                                   .arg(QLatin1String(noms.documents), QLatin1String(noms.clePeriode));
        const Currency documents = Montant(c, QStringLiteral("SELECT COALESCE(SUM(D.MONTANT), 0)") + duJour, dePeriode);
        EXPECT_EQ(total, documents) << "the journal's total is the period's documents";
        Currency natures2;
        // Added up here on its own account, to show that the split by nature loses nothing and
        // counts nothing twice.
        for (const auto& n : recap.Natures()) natures2 += n.montant;
        EXPECT_EQ(natures2, total) << "the natures add up to the journal";
        // At least, and not equal: the handover may also hold amounts paid over earlier in the
        // period.
        EXPECT_GE(transfert, regularisation.Total()) << "the regularisation is handed over";
        QStringList pages;
        int copies = 0;
        // The report is reachable only inside the callback, so its pages and number of copies are
        // taken out there through captured references. If the callback were not called, pages
        // would stay empty and copies 0, and the checks below would fail.
        const bool imprime = recap.Imprimer(periode, cote, [&](report::Report& r) {
            pages = Imprimer(r);
            copies = r.copies();
        });
        EXPECT_TRUE(imprime) << "the recapitulative sub-journal's printing did not complete";
        const QString texteRecap = pages.join(QLatin1Char('\f'));
        // Exactly once over all the pages: a missing heading fails, and so does a second journal
        // in the same print.
        EXPECT_EQ(texteRecap.count(QStringLiteral("JOURNAL DIVISIONNAIRE RECAPITULATIF DES ") + cl::GenreRecap(cote)), 1);
        EXPECT_EQ(copies, 2) << "two copies at the printer";
        // The balance is formatted by the same function as the program's amounts, then looked for
        // in the text. For a total of 500 and a handover of 420, the page must show 80 in that
        // format.
        EXPECT_TRUE(texteRecap.contains(MontantToStr(total - transfert)));
        e.Ajouter(nom + QStringLiteral(" : journées de la période"), QString::number(recap.Jours().size()));
        e.Ajouter(nom + QStringLiteral(" : total de la période"), total);
        e.Ajouter(nom + QStringLiteral(" : transfert"), transfert);
        e.Ajouter(nom + QStringLiteral(" : solde"), total - transfert);
        e.Ajouter(nom + QStringLiteral(" : relevé, natures"), QString::number(natures.size()));

        // The transfer folder, the side's standard one under the year's transfer root, created on "Oui".
        const QString standard = fin.DossierParDefaut(dossierTransfert.path());
        ASSERT_FALSE(standard.isEmpty()) << "the establishment keeps the side's accounts";
        bool question = false;
        // The callback notes that it was asked and answers yes in one expression, since the
        // assignment is itself true. The flag shows afterwards that the folder was created after a
        // question and not silently.
        auto controle = cl::TdmAssistFinPeriode::ControlerDossier(standard, [&](const QString&) { return question = true; });
        // A folder just created gives the state Cree and not Accepte, so the check runs a second
        // time on the folder that now exists, without a callback because nothing is left to ask.
        if (controle.etat == cl::EtatDossier::Cree) controle = cl::TdmAssistFinPeriode::ControlerDossier(standard, {});
        ASSERT_EQ(controle.etat, cl::EtatDossier::Accepte) << controle.message.toStdString();
        EXPECT_TRUE(question) << "the year's transfer folder had no folder of the cash office yet";
        // The end of this side's transaction. What is read from here on is the committed period,
        // and the set is in its folder.
        const auto envoye = fin.Terminer(controle.dossier);
        EXPECT_TRUE(envoye.place) << envoye.message.toStdString();
        EXPECT_FALSE(fin.EnCours());
        EXPECT_EQ(Entier(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE VAVUV_ID = 101 AND NUMERO_PERIODE = :N")
                                .arg(QLatin1String(noms.periodes)),
                         {{QStringLiteral("N"), numero}}),
                  1)
            << "the period is committed";
        // Counts the days that hold at least one document of this side and have no period for it.
        // The EXISTS leaves out days without such a document: a day with receipts only may have no
        // advances period.
        EXPECT_EQ(Entier(c, QStringLiteral("SELECT COUNT(*) FROM JOURNEES J WHERE J.VAVUV_ID = 101 AND J.%1 IS NULL AND EXISTS (SELECT 1 "
                                           "FROM OPERATIONS_REGIES O JOIN %2 D ON D.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID WHERE "
                                           "O.JOURNEE_ID = J.JOURNEE_ID)")
                                .arg(QLatin1String(noms.clePeriode), QLatin1String(noms.documents))),
                  0)
            << "a day of the side stayed out of the period";

        // The set as its receiver's dBase reader reads it: the fields it reads, the period's
        // documents and lines to the cent.
        Envoye& s = envois[cote];
        s.dossier = controle.dossier;
        s.numero = numero;
        s.total = documents;
        // The name is built again from the kind, the establishment and cash office number, the
        // year, and the period number. Finding the file under that exact name checks the naming as
        // well as the presence.
        s.zip = QDir(controle.dossier)
                    .filePath(NomZipTransfert(cl::TdmHistoTransfert::Genre(cote), PartieEtablissementRegie(lambert.ETABLISSEMENT_ID, lambert.NUMERO),
                                              2018, numero, QStringLiteral(".zip")));
        ASSERT_TRUE(QFileInfo::exists(s.zip)) << s.zip.toStdString();
        const auto jeu = LireJeu(s.zip);
        // All the tables the receiver reads must be in the set, and a missing one stops the test;
        // a wrong field is only noted, so one run lists them all.
        for (const auto& [fichier, champs] : DispositionRegie(cote)) {
            const auto f = jeu.find(fichier);
            ASSERT_TRUE(f != jeu.end()) << "the set has no " << fichier.toStdString();
            // The failure message keeps just the name before the first space: "CRTOT N 19.3" is
            // reported as CRTOT, followed by the fields really found.
            for (const QString& champ : champs)
                EXPECT_TRUE(f->second.champs.contains(champ))
                    << fichier.toStdString() << " lays out " << champ.section(QLatin1Char(' '), 0, 0).toStdString()
                    << " otherwise: " << f->second.champs.join(QStringLiteral(", ")).toStdString();
        }
        // The same path from document to day as above, with the lines joined in front. It differs
        // by side in its tables and in the period column of the day, and serves for both the count
        // and the sum.
        const QString desLignes = cote == cl::cpAvances
                                      ? QStringLiteral(" FROM LIGNES_DEPENSES_REGIES L JOIN DEPENSES_REGIES D ON D.DEPENSE_VAVUV_ID = "
                                                       "L.DEPENSE_VAVUV_ID JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = D.OPERATION_VAVUV_ID "
                                                       "JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID WHERE O.VAVUV_ID = 101 AND "
                                                       "J.PERIODE_AVANCE_ID = :P")
                                      : QStringLiteral(" FROM LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES D ON D.RECETTE_REGIE_ID = "
                                                       "L.RECETTE_VAVUV_ID JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = D.OPERATION_VAVUV_ID "
                                                       "JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID WHERE O.VAVUV_ID = 101 AND "
                                                       "J.PERIODE_RECETTE_ID = :P");
        // Kept for the receivers: general accounting must record as many lines, and the budget
        // program as many DAO.
        s.lignes = Entier(c, QStringLiteral("SELECT COUNT(*)") + desLignes, dePeriode);
        const Currency montantLignes = Montant(c, QStringLiteral("SELECT COALESCE(SUM(L.MONTANT), 0)") + desLignes, dePeriode);
        EXPECT_EQ(montantLignes, documents) << "the documents are their lines";
        const char* fichierDocuments = cote == cl::cpAvances ? "TRDEP.DBF" : "TRENC.DBF";
        const char* fichierLignes = cote == cl::cpAvances ? "TRLDEP.DBF" : "TRLENC.DBF";
        const long long nombreDocuments = Entier(c, QStringLiteral("SELECT COUNT(*)") + duJour, dePeriode);
        // Tested before at, which would throw on a missing table instead of giving a readable
        // failure.
        ASSERT_TRUE(jeu.count(QString::fromLatin1(fichierDocuments)) && jeu.count(QString::fromLatin1(fichierLignes)));
        const FichierLu& docs = jeu.at(QString::fromLatin1(fichierDocuments));
        const FichierLu& lignes = jeu.at(QString::fromLatin1(fichierLignes));
        EXPECT_EQ(docs.lignes.size(), nombreDocuments) << "one row per document of the period";
        EXPECT_EQ(lignes.lignes.size(), s.lignes) << "one row per line of the period's documents";
        Currency somme;
        // The lines' amount has another field name on each side. A false result means an
        // unreadable amount and stops the test before the sum is compared.
        ASSERT_TRUE(Somme(lignes, cote == cl::cpAvances ? "DEPMNAT" : "CRMONT", somme)) << "an amount dbfread does not read as one";
        EXPECT_EQ(somme, documents) << "the set's lines are the period's";
        if (cote == cl::cpAvances) {
            // The advances' set has a header table; its first row must carry the period number,
            // the cash office number and the year.
            const QJsonObject tete = jeu.at(QStringLiteral("DEPTRE.DBF")).lignes.first().toObject();
            EXPECT_EQ(tete.value(QStringLiteral("NTRCB")).toInt(), numero);
            EXPECT_EQ(tete.value(QStringLiteral("REGNUM")).toInt(), lambert.NUMERO);
            EXPECT_EQ(tete.value(QStringLiteral("ANEX")).toInt(), 2018);
        } else {
            // Somme sets its total back to zero, so the receipts' amounts are not added to those
            // of the lines summed just before.
            ASSERT_TRUE(Somme(docs, "CRTOT", somme));
            EXPECT_EQ(somme, documents) << "the set's receipts are the period's";
            const QJsonObject ref = jeu.at(QStringLiteral("REFTRE.DBF")).lignes.first().toObject();
            // The parse gives an optional, empty for an unreadable amount, hence the assertion
            // before it is dereferenced.
            const auto natp = Currency::parse(ref.value(QStringLiteral("XTRENATP")).toVariant().toString());
            ASSERT_TRUE(natp.has_value());
            EXPECT_EQ(*natp, documents) << "the set's total is its receipts'";
            EXPECT_EQ(ref.value(QStringLiteral("XTRENTRE")).toInt(), numero);
        }
        e.Ajouter(nom + QStringLiteral(" : jeu ") + QFileInfo(s.zip).fileName() + QStringLiteral(", documents / lignes"),
                  QStringLiteral("%1 / %2").arg(docs.lignes.size()).arg(lignes.lignes.size()));
        e.Ajouter(nom + QStringLiteral(" : jeu, montant des lignes"), somme);

        // Printed again after the commit: the same figures.
        cl::TdmHistoJourDivRecap apres(dm, ctx, lambert);
        ASSERT_TRUE(apres.Preparer(periode, cote));
        EXPECT_EQ(apres.Total(), total);
        EXPECT_EQ(apres.Transfert(), transfert) << "the handover changed once committed";
        Livres(QStringLiteral("fin de période de la régie (") + nom + QLatin1Char(')'));
    }
    // Both sides share one step, written after the loop. A failed assertion leaves the function
    // before this line.
    e.Ecrire();
    }
    ASSERT_EQ(envois.size(), 2u);
    const Envoye& regrec = envois.at(vavuv::closing::cpRecettes);
    const Envoye& regdep = envois.at(vavuv::closing::cpAvances);

    // General accounting's first workstation receives the receipts as its wizard runs it: the
    // establishment and the régisseur, no receipt of his still waiting for posting, the cash office's
    // standard folder, the set unzipped and checked, the means and natures of the authorisation, the
    // receivables matched, the reception recorded and the set flagged received.
    {
        namespace co = ledrin::cash_office;
        Poste& comptable = *comptables[0];
        // The workstation is made active before its context is taken and its modules are built.
        comptable.Activer();
        const SessionContext ctx = comptable.Context();
        Etape e(QStringLiteral("réception des recettes de la régie 11"));
        co::TdmEncaissementRegisseur listes(comptable.Dm(), ctx);
        // Starts at a value no régisseur may have: if the name is not in the list, the assertion
        // after the loop catches it.
        std::int64_t regisseur = -1;
        for (const auto& r : listes.RechercherRegisseurs(kEtablissement))
            if (r.nom == QLatin1String("M. LAMBERT")) regisseur = r.id;
        ASSERT_GT(regisseur, 0) << "general accounting offers no régisseur M. LAMBERT";
        co::TdmAssistRecepRecettesRegiss reception(comptable.Dm(), ctx);
        ASSERT_EQ(reception.CompterEncaissementsNonValides(regisseur, kEtablissement), 0) << "372: receipts still waiting";
        // The number, 11, is not the identifier, 101, used in the closing's queries. Folder and
        // set names are built from the number, so general accounting can find the set without
        // knowing the cash office's own key.
        const int numeroRegie = reception.NumVavuvSurPlace(kEtablissement, QStringLiteral("M. LAMBERT"));
        ASSERT_EQ(numeroRegie, 11);
        const QString dossier = DossierStandardRegie(dossierTransfert.path(), kEtablissement, numeroRegie, QStringLiteral("REGREC"));
        // Both paths are made absolute before they are compared, so the way each program spells
        // the folder does not matter.
        EXPECT_EQ(QDir(dossier).absolutePath(), QDir(QFileInfo(regrec.zip).absolutePath()).absolutePath())
            << "both programs find the set in one folder";
        const QString travailRecettes = QDir(travail.path()).filePath(QStringLiteral("regrec"));
        ASSERT_TRUE(QDir().mkpath(travailRecettes));
        TdmReceptions receptions(comptable.Dm(), ctx);
        // The set is unpacked into the working folder that ChargerTransfert reads next. The
        // returned path is that of the zip found, needed again for the recording and for reading
        // its flag afterwards.
        const QString zip = receptions.DezipTransfert(travailRecettes, dossier, QStringLiteral("REGREC"),
                                                      PartieEtablissementRegie(kEtablissement, numeroRegie), 2018, co::FichiersRegrec());
        EXPECT_EQ(QFileInfo(zip).fileName(), QFileInfo(regrec.zip).fileName());
        reception.ChargerTransfert(travailRecettes);
        // Starts true, so that the false expected below has to come from the check itself.
        bool precedentManquant = true;
        QString texte;
        ASSERT_EQ(reception.ControlerTransfert(kEtablissement, regisseur, 2018, precedentManquant, texte), 0) << texte.toStdString();
        EXPECT_FALSE(precedentManquant) << "367: general accounting holds journal 1 of the demonstration";
        // Filled by the check of the means, then of the natures, with the code to show if one of
        // them is refused.
        QString code;
        ASSERT_TRUE(reception.ControlerMoyensReglement(code)) << "means " << code.toStdString();
        ASSERT_TRUE(reception.ControlerNatures(code)) << "nature " << code.toStdString();
        // The matching comes before the recording, because the state written for each line depends
        // on the receivables found.
        reception.RapprocherCreances(kEtablissement);
        EXPECT_EQ(reception.TotalRecus(), regrec.total) << "the set's receipts are the period's";
        ASSERT_EQ(reception.EnregistrerReception(kEtablissement, travailRecettes, zip), 0);
        auto& c = comptable.C();
        // The régisseur, the establishment and the journal number together pick out this reception
        // in the three groups of queries that follow: journal, receipts and lines.
        const db::NamedValues journal{{QStringLiteral("R"), regisseur}, {QStringLiteral("E"), kEtablissement},
                                      {QStringLiteral("N"), regrec.numero}};
        const QString duJournal = QStringLiteral(" FROM RECEPTIONS_VAVUV R JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = "
                                                 "R.HABILITATION_VAVUV_ID WHERE H.REGISSEUR_ID = :R AND H.ETABLISSEMENT_ID = :E AND "
                                                 "R.NUMERO_JOURNAL = :N");
        EXPECT_EQ(Montant(c, QStringLiteral("SELECT COALESCE(SUM(R.TOTAL_JOURNAL), 0)") + duJournal, journal), regrec.total)
            << "the journal's total is the period's receipts";
        const QString desRecus = QStringLiteral(" FROM ENCAISSEMENTS_VAVUV E JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = "
                                                "E.RECEPTION_VAVUV_ID JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = "
                                                "R.HABILITATION_VAVUV_ID WHERE H.REGISSEUR_ID = :R AND H.ETABLISSEMENT_ID = :E AND "
                                                "R.NUMERO_JOURNAL = :N");
        // The journal's total is a stored figure, so the receipts are summed separately: a receipt
        // left out would show here and not in the total.
        const Currency recus = Montant(c, QStringLiteral("SELECT COALESCE(SUM(E.MONTANT), 0)") + desRecus, journal);
        EXPECT_EQ(recus, regrec.total) << "the receipts recorded are the set's";
        const QString desLignes = QStringLiteral(" FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_VAVUV E ON E.ENCAISSEMENT_VAVUV_ID = "
                                                 "L.ENCAISSEMENT_VAVUV_ID JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = "
                                                 "E.RECEPTION_VAVUV_ID JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = "
                                                 "R.HABILITATION_VAVUV_ID WHERE H.REGISSEUR_ID = :R AND H.ETABLISSEMENT_ID = :E AND "
                                                 "R.NUMERO_JOURNAL = :N");
        EXPECT_EQ(Entier(c, QStringLiteral("SELECT COUNT(*)") + desLignes, journal), regrec.lignes);
        EXPECT_EQ(Montant(c, QStringLiteral("SELECT COALESCE(SUM(L.MONTANT), 0)") + desLignes, journal), regrec.total)
            << "the lines recorded are the set's";
        // What general accounting holds of the receivables the lines name decides each line's state.
        const long long aCorriger = Entier(c, QStringLiteral("SELECT COUNT(*)") + desLignes + QStringLiteral(" AND L.ETAT = 'R'"), journal);
        // The zip is read again after the recording, so the R comes from the file in the folder
        // and not from the tables loaded earlier.
        EXPECT_EQ(LireJeu(zip).at(QStringLiteral("TRENC.DBF")).lignes.first().toObject().value(QStringLiteral("CRADMIS")).toString(),
                  QStringLiteral("R"))
            << "the set reads as received where the cash office left it";
        e.Ajouter(QStringLiteral("journal ") + QString::number(regrec.numero) + QStringLiteral(" reçu, total"), recus);
        e.Ajouter(QStringLiteral("encaissements / lignes"),
                  QStringLiteral("%1 / %2").arg(reception.Recus().size()).arg(regrec.lignes));
        e.Ajouter(QStringLiteral("lignes à corriger (créance inconnue de la comptabilité générale)"), QString::number(aCorriger));
        e.Ecrire();
        Livres(QStringLiteral("réception des recettes de la régie"));
    }

    // The budget program's first workstation receives the expenses as its wizard runs it: the régie
    // chosen among the establishment's, the set found in its folder and checked, then received as one
    // DAO per expense line on the régisseur supplier, waiting for the next mandating run.
    {
        namespace tr = pilvo::transfers;
        Poste& ordonnateur = *ordonnateurs[0];
        ordonnateur.Activer();
        Etape e(QStringLiteral("réception des dépenses de la régie 11"));
        tr::TdmAssistRecepDAO reception(ordonnateur.Dm(), ordonnateur.Context());
        bool offerte = false;
        for (const auto& r : reception.Rechercheregie()) offerte = offerte || r.numero == 11;
        ASSERT_TRUE(offerte) << "the budget program offers no régie 11";
        const QString travailDepenses = QDir(travail.path()).filePath(QStringLiteral("regdep"));
        ASSERT_TRUE(QDir().mkpath(travailDepenses));
        // The working folder is given before the check, which is the call that goes to the
        // transfer folder for the set.
        reception.FixerDossier(travailDepenses);
        const auto controle = reception.Controler(regdep.dossier, tr::grRegie, 11);
        // An empty message is the acceptance; otherwise the assertion shows the reason for the
        // refusal.
        ASSERT_EQ(controle.message, QString());
        EXPECT_FALSE(controle.confirmerPrecedent) << "the demonstration's reception 11001 comes before";
        // The reception's number joins the cash office and the period: 11 times 1000, plus the
        // period, so period 2 gives 11002.
        EXPECT_EQ(reception.Numero(), 11000 + regdep.numero);
        // Summed from the set as loaded, before anything is recorded; the same total is then asked
        // of the DAO in the base.
        Currency aMandater;
        for (const auto& d : reception.Depenses()) aMandater += d.montant;
        EXPECT_EQ(aMandater, regdep.total) << "the set's expenses are the period's";
        const auto r = reception.Receptionner();
        // The recording and the flag on the zip are two results: the test stops if the first
        // failed, while a zip left unflagged is noted and the checks go on.
        ASSERT_EQ(r.issue, tr::TIssueReceptionDAO::Receptionnee) << r.message.toStdString();
        EXPECT_TRUE(r.zipMarque) << r.message.toStdString();
        // Compared with the lines and not the documents: an expense of three lines gives three
        // DAO.
        EXPECT_EQ(r.dao, regdep.lignes) << "one DAO per expense line";
        auto& c = ordonnateur.C();
        const db::NamedValues recue{{QStringLiteral("R"), static_cast<long long>(r.receptionId)}};
        // Three columns checked in one string: origin RG, the number, and N for CONFIRME. For
        // period 2 it reads RG11002N.
        EXPECT_EQ(Texte(c, QStringLiteral("SELECT CONCAT(ORIGINE, NUMERO, CONFIRME) FROM RECEPTIONS WHERE RECEPTION_ID = :R"), recue),
                  QStringLiteral("RG%1N").arg(11000 + regdep.numero));
        const QString desDao = QStringLiteral(" FROM DAO D WHERE D.RECEPTION_ID = :R");
        EXPECT_EQ(Montant(c, QStringLiteral("SELECT COALESCE(SUM(D.MONTANT), 0)") + desDao, recue), regdep.total)
            << "the DAO are the period's expenses";
        // Counts the DAO that break at least one of the conditions, so zero means that each one
        // has the expected type and validity, is on no slip, and has its whole amount in
        // MONTANT_LIQUIDATION.
        EXPECT_EQ(Entier(c, QStringLiteral("SELECT COUNT(*)") + desDao +
                                 QStringLiteral(" AND (D.TYPE <> 'R' OR D.VALIDITE <> 'I' OR D.BORDEREAU_ID IS NOT NULL OR "
                                                "D.MONTANT_LIQUIDATION <> D.MONTANT)"),
                         recue),
                  0)
            << "a DAO of the cash office not waiting, whole, for the next mandating run";
        // The path takes the folder the set was sent to and only the file name from the reception,
        // so the flag is read in the transfer folder's copy.
        EXPECT_TRUE(LireJeu(QDir(regdep.dossier).filePath(QFileInfo(reception.Zip()).fileName()))
                        .at(QStringLiteral("TRDEP.DBF")).lignes.first().toObject().value(QStringLiteral("DEJA")).toBool())
            << "the set reads as received";
        e.Ajouter(QStringLiteral("réception RG ") + QString::number(reception.Numero()) + QStringLiteral(", DAO en attente"),
                  QString::number(r.dao));
        e.Ajouter(QStringLiteral("montant des DAO"), aMandater);
        for (const QString& changement : reception.ChangementsRegisseur()) e.Ajouter(QStringLiteral("régisseur"), changement);
        e.Ecrire();
        Livres(QStringLiteral("réception des dépenses de la régie"));
    }
    // The budget program's workstation was the last one made active; general accounting's first is
    // put back for what runs next.
    comptables[0]->Activer();
}

}  // namespace qor::road::annee
