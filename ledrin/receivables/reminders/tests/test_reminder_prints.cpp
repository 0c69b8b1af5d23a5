// The reminder and litigation prints read back by pdftotext: one letter per receivable (250 in one
// print), the template's text or the notice's with its legal references, the authorisation and the
// bailiff's letters with theirs.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "ledrin/receivables/reminders/reminder_prints.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor::ledrin::reminders;

namespace {

// The tests build letters from receivables and a signatory made in memory, without a base, and
// check them in two ways. The first writes each report to a PDF through `pages`, which has
// pdftotext read it back as one string per page with runs of white space reduced to one space, so
// that an expected phrase may span several printed lines. The other two look at the rendered
// document's own elements, where fonts and rectangles are still known. Each test makes sure a
// QGuiApplication exists before it creates a report.
QStringList pages(qor::report::Report& r, const QString& pdf) {
    qor::report::writePdf(*r.render(), pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The wait ends after 60 seconds at most. If the tool cannot start, its output is empty, the
    // list too, and the page counts asserted by the test stop it there.
    p.waitForFinished(60000);
    QStringList l;
    // pdftotext ends each page with a form feed, which leaves an empty part after the last one.
    // Skipping it keeps 250 letters at 250 entries instead of 251.
    for (const QString& page : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts))
        l << page.simplified();
    return l;
}

}  // namespace

TEST(Impressions, LettersAuthorisationsAndBailiffCarryTheirTexts) {
    // Qt keeps referring to argc and argv as long as the application lives, so they are static.
    // The application is left alive for the tests that follow in the same process, which then find
    // qApp set.
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_reminder_prints";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    // The number is built from `i` padded to seven digits with a final 0: for 1, "18CB2" +
    // "0000001" + "0" gives the "18CB200000010" looked for on the first page. The amount is `i` as
    // well, hence 250.00 on the last page.
    std::vector<CreanceRelancee> creances;
    for (int i = 1; i <= 250; ++i)
        creances.push_back({QStringLiteral("18CB2%1").arg(i, 7, 10, QLatin1Char('0')) + QLatin1Char('0'), QStringLiteral("CANTINE"),
                            QStringLiteral("DEBITEUR %1").arg(i), QStringLiteral("1 RUE HAUTE"), QString(), QStringLiteral("75005"),
                            QStringLiteral("PARIS"), QStringLiteral("FRAIS SCOLAIRES"), qor::Currency::fromUnits(i),
                            QDate(2018, 5, 2)});
    Signataire s{QStringLiteral("AGENCE COMPTABLE DU LYCEE"), QStringLiteral("M. DURAND"), QStringLiteral("3 RUE DES ECOLES"),
                 QString(), QStringLiteral("75005"), QStringLiteral("PARIS"), QStringLiteral("LYCEE AGENCE"),
                 QStringLiteral("DDFIP PARIS"), QStringLiteral("FR76 1007 1750 0000 0010 0001 122"), QDate(2018, 6, 15)};
    QTemporaryDir dossier;
    auto amiables = CreerLettresRelance(creances, GenreLettre::RelanceAmiable, QStringLiteral("Nous vous rappelons votre dette."), s);
    const auto l = pages(*amiables, dossier.path() + QStringLiteral("/amiables.pdf"));
    // Asserted rather than expected, because l[0] and l[249] are read below.
    ASSERT_EQ(l.size(), 250);
    // The space after "DEBITEUR 1 " matters: without it the debtors 10 to 19 and 100 to 199 would
    // match too.
    for (const char* attendu : {"RELANCE AMIABLE", "Nous vous rappelons votre dette.", "DEBITEUR 1 ", "18CB200000010",
                                "article R421-68 du code de l'éducation", "décret 65-29 du 11/01/1965"})
        EXPECT_TRUE(l[0].contains(QString::fromUtf8(attendu))) << attendu << "\n" << l[0].toStdString();
    EXPECT_TRUE(l[249].contains(QStringLiteral("DEBITEUR 250"))) << l[249].toStdString();
    EXPECT_TRUE(l[249].contains(QStringLiteral("250.00"))) << l[249].toStdString();

    const std::vector<CreanceRelancee> une(creances.begin(), creances.begin() + 2);
    // The body is empty here: the notice brings its own text, while the friendly reminder prints
    // the one it is given.
    auto avis = CreerLettresRelance(une, GenreLettre::AvisAvantPoursuite, QString(), s);
    const auto a = pages(*avis, dossier.path() + QStringLiteral("/avis.pdf"));
    ASSERT_EQ(a.size(), 2);
    EXPECT_TRUE(a[0].contains(QString::fromUtf8("décret 2016-230 du 26 février 2016"))) << a[0].toStdString();
    EXPECT_TRUE(a[0].contains(QStringLiteral("AVIS AVANT POURSUITE")));
    auto autorisation = CreerAutorisationsPoursuite(une, s);
    const auto p = pages(*autorisation, dossier.path() + QStringLiteral("/autorisation.pdf"));
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(p[1].contains(QString::fromUtf8("circulaire n° 88-79 du 28/03/88 paragraphe 41331"))) << p[1].toStdString();
    EXPECT_TRUE(p[1].contains(QStringLiteral("DEBITEUR 2")));
    auto huissier = CreerAvisHuissier(une, s);
    const auto h = pages(*huissier, dossier.path() + QStringLiteral("/huissier.pdf"));
    // A bailiff's letter takes two pages, so two receivables give four; h[0] and h[1] both belong
    // to the first debtor.
    ASSERT_EQ(h.size(), 4) << h.join(QStringLiteral("\n----\n")).toStdString();
    // The notice's date is the receivable's own, 2 May 2018, and not the signatory's 15 June 2018.
    for (const char* attendu : {"L.1617-5", "L.111-8", "L 252 A", "Objet : A", "Avis avant poursuite du 02/05/2018"})
        EXPECT_TRUE(h[0].contains(QString::fromUtf8(attendu))) << attendu << "\n" << h[0].toStdString();
    EXPECT_TRUE(h[0].contains(QStringLiteral("aire DEBITEUR 1 Avis"))) << h[0].toStdString();  // "ff" may come out joined
    EXPECT_TRUE(h[1].contains(QStringLiteral("huissier de justice"))) << h[1].toStdString();
}

// A template shown alone: its body and the placeholders of what a receivable brings, the account's
// in italics; no agency, addressee or date of the day, which belong to a real letter.
TEST(Impressions, ATemplateShowsItsBodyWithPlaceholdersOnly) {
    // Repeated in each test, since any of them may be run alone through a filter.
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_reminder_prints";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    auto modele = CreerModeleRelance(QStringLiteral("Nous vous rappelons votre dette."));
    const auto doc = modele->render();
    ASSERT_EQ(doc->pageCount(), 1);
    QStringList textes;
    bool titulaireItalique = false, compteItalique = false;
    // An element holds only the index of its font, so the style has to be looked up in the
    // document's font list. Both flags start false: a text that is missing fails the check just as
    // an upright one does.
    for (const auto& e : doc->page(0).elements) {
        if (e.kind != qor::report::Element::Kind::Text || e.text.isEmpty()) continue;
        textes << e.text;
        const bool italique = doc->fonts().at(e.font).italic();
        if (e.text == QString::fromUtf8("Titulaire du compte trésor")) titulaireItalique = italique;
        if (e.text.startsWith(QString::fromUtf8("BIC du compte trésor"))) compteItalique = italique;
    }
    // The joined string serves for messages and for searching part of a text, while `textes`
    // matches an element's whole text. That is why "Reste à réaliser " keeps its final space in
    // the list below.
    const QString tout = textes.join(QLatin1Char('|'));
    for (const char* attendu : {"Nous vous rappelons votre dette.", "Reste à réaliser ", "Type Créance", "Numéro créance",
                                "Référence créance", "Division ou Facture", "Trimestre / Intitulé du voyage",
                                "Libellé agent comptable", "Nom agent comptable"})
        EXPECT_TRUE(textes.contains(QString::fromUtf8(attendu))) << attendu << "\n" << tout.toStdString();
    EXPECT_TRUE(titulaireItalique) << tout.toStdString();
    EXPECT_TRUE(compteItalique) << tout.toStdString();
    EXPECT_FALSE(tout.contains(QStringLiteral("Agence comptable : "))) << tout.toStdString();
    // No addressee block: neither its fixed lines.
    EXPECT_FALSE(textes.contains(QStringLiteral("L'Agent comptable"))) << tout.toStdString();
    // Searched among whole elements: in the joined string the "à" of "Reste à réaliser" would be
    // found.
    EXPECT_FALSE(textes.contains(QString::fromUtf8("à"))) << tout.toStdString();
    EXPECT_FALSE(tout.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))) << tout.toStdString();
}

// Every text of a letter flows below the one before it, whatever its number of lines: the notice's
// costs paragraph, the bailiff letter's recovery costs, a long template body and a long officer's
// title, on every page of every letter.
TEST(Impressions, NoTextOfALetterPrintsOverAnother) {
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_reminder_prints";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    const std::vector<CreanceRelancee> creances{{QStringLiteral("18CB200000010"), QStringLiteral("CANTINE"), QStringLiteral("DEBITEUR 1"),
                                                 QStringLiteral("1 RUE HAUTE"), QString(), QStringLiteral("75005"), QStringLiteral("PARIS"),
                                                 QStringLiteral("FRAIS SCOLAIRES"), qor::Currency::fromUnits(12), QDate(2018, 5, 2)}};
    Signataire s{QStringLiteral("AGENCE COMPTABLE DU LYCEE"), QStringLiteral("M. DURAND"), QStringLiteral("3 RUE DES ECOLES"),
                 QString(), QStringLiteral("75005"), QStringLiteral("PARIS"), QStringLiteral("LYCEE AGENCE"),
                 QStringLiteral("DDFIP PARIS"), QStringLiteral("FR76 1007 1750 0000 0010 0001 122"), QDate(2018, 6, 15)};
    s.libelleComptable = QStringLiteral("Agent comptable du groupement comptable des lycees et colleges de la ville");
    // Forty lines are twice what the templates' data module keeps. The body is handed straight to
    // the letter here, so the layout is tried beyond a stored template's length.
    QString corps;
    for (int i = 1; i <= 40; ++i) corps += QStringLiteral("Ligne %1 du modele de relance amiable.\n").arg(i);
    // The reports are held by unique_ptr and cannot be copied, so the loop below takes each case
    // by reference.
    const struct {
        const char* nom;
        std::unique_ptr<qor::report::Report> report;
    } cas[] = {{"avis", CreerLettresRelance(creances, GenreLettre::AvisAvantPoursuite, QString(), s)},
               {"amiable", CreerLettresRelance(creances, GenreLettre::RelanceAmiable, corps, s)},
               {"huissier", CreerAvisHuissier(creances, s)},
               {"autorisation", CreerAutorisationsPoursuite(creances, s)}};
    for (const auto& c : cas) {
        const auto doc = c.report->render();
        // Nor is a fixed text cut by its box.
        EXPECT_TRUE(doc->cutTexts().isEmpty()) << c.nom << ": " << doc->cutTexts().join(QLatin1Char('\n')).toStdString();
        for (int p = 0; p < doc->pageCount(); ++p) {
            std::vector<const qor::report::Element*> textes;
            // Blank texts are left out, as they print nothing and their rectangles may lie over
            // others without harm.
            for (const auto& e : doc->page(p).elements)
                if (e.kind == qor::report::Element::Kind::Text && !e.text.trimmed().isEmpty()) textes.push_back(&e);
            // Starting at i + 1 compares each pair once and never a text with itself: three texts
            // give 0-1, 0-2 and 1-2.
            for (size_t i = 0; i < textes.size(); ++i)
                for (size_t j = i + 1; j < textes.size(); ++j) {
                    // Two texts overlap only if the common part has both width and height. Columns
                    // side by side share a height but no width, and stacked lines that touch share
                    // an edge of no height; 0.05 leaves room for rounding.
                    const QRectF commun = textes[i]->rect.intersected(textes[j]->rect);
                    EXPECT_FALSE(commun.width() > 0.05 && commun.height() > 0.05)
                        << c.nom << " page " << p + 1 << ": \"" << textes[i]->text.toStdString() << "\" over \""
                        << textes[j]->text.toStdString() << "\"";
                }
        }
    }
}
