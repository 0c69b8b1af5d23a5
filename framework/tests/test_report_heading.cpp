// The page header the prints share: what each layout prints of the establishment, its address and its
// local authority.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "framework/report_heading.h"
#include "platform/report/data_source.h"
#include "platform/report/document.h"

using namespace qor;

namespace {

// Base data for the layouts: name, both address lines, postal code and town are filled, while
// region, department and local authority stay empty until a test sets them. The second address
// line is filled so that a test can clear it and watch the town move.
TEntetePage etablissement() {
    TEntetePage e;
    e.ministere = QStringLiteral("Education nationale");
    e.academie = QStringLiteral("Paris");
    e.etablissementId = QStringLiteral("0750001A");
    e.patronyme = QStringLiteral("LYCEE CONDORCET");
    e.adresse1 = QStringLiteral("8 RUE DU HAVRE");
    e.adresse2 = QStringLiteral("BP 12");
    e.codePostal = QStringLiteral("75009");
    e.ville = QStringLiteral("PARIS");
    e.exercice = 2024;
    e.dateTravail = QDate(2024, 3, 15);
    return e;
}

// The texts of the first page's header with their tops (mm), in the dump's order.
QList<std::pair<double, QString>> placesEntete(const TEntetePage& e, TStyleEntete style) {
    report::Report r;
    r.pageSetup().orientation = report::Orientation::Landscape;
    // One row is enough to render a page. Its text never reaches the dump because the detail band
    // below gets no text element, so the list ends with the heading's last text. The address test
    // relies on this when it takes last() for the title.
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("A")});
    source->addRow({QStringLiteral("ligne")});
    r.setDataSource(std::move(source));
    AjouterEntetePage(r, e, QStringLiteral("TITRE"), QStringLiteral("Exercice : "), style);
    r.addBand(report::BandKind::Detail).setHeight(5);
    QList<std::pair<double, QString>> textes;
    // Group 1 is the second column, the top; group 2 is the rest of the line after the alignment,
    // inner spaces included. For example "10 25 80 5 L 8 RUE DU HAVRE" gives 25 and "8 RUE DU
    // HAVRE".
    static const QRegularExpression ligneDump(QStringLiteral("^\\s*\\S+\\s+(\\S+)\\s+\\S+\\s+\\S+\\s+\\S+\\s+(.*)$"));
    for (const QString& ligne : r.render()->textDump().split(QLatin1Char('\n'))) {
        // "x y w h align text"
        const auto m = ligneDump.match(ligne);
        // A line beginning with "===" is dropped by its prefix because with enough words it could
        // match the pattern too. Lines with too few columns fail the match.
        if (ligne.startsWith(QStringLiteral("===")) || !m.hasMatch()) continue;
        // Trimming lets the tests compare whole texts, and turns a caption printed without its
        // value into a text that ends with the colon.
        textes.append({m.captured(1).toDouble(), m.captured(2).trimmed()});
    }
    return textes;
}

// Keeps the dump's order but drops the positions, for tests that only ask whether a text is
// printed.
QStringList entete(const TEntetePage& e, TStyleEntete style) {
    QStringList textes;
    for (const auto& t : placesEntete(e, style)) textes << t.second;
    return textes;
}

// Compares the whole text, so "PARIS" finds the town and not "Académie de Paris". With duplicates
// the first one wins.
double haut(const QList<std::pair<double, QString>>& textes, const char* texte) {
    for (const auto& t : textes)
        if (t.second == QString::fromUtf8(texte)) return t.first;
    // This failure does not stop the test. The -1 cannot pass for a neighbouring line either: two
    // absent texts compared as -1 and -1 + 5 still differ.
    ADD_FAILURE() << "absent: " << texte;
    return -1;
}

}  // namespace

TEST(ReportHeading, StatementsNameTheLocalAuthorityByRegionDepartmentOrItsOwnName) {
    // One row is one local authority seen through one layout. The texts are UTF-8 because the
    // expected captions carry accents.
    struct Cas {
        const char* region;
        const char* departement;
        const char* collectivite;  // the local authority's label
        TStyleEntete style;
        const char* attendu;  // the local authority's line, empty when none is printed
    };
    // The first row fills region, department and label together and expects the region. The next
    // two take away one source at a time, so the order of preference is region, then department,
    // then label. The second layout words its captions in mixed case.
    const Cas cas[] = {
        {"ILE-DE-FRANCE", "PARIS", "CONSEIL REGIONAL", TStyleEntete::EtatAdresse, "REGION : ILE-DE-FRANCE"},
        {"", "PARIS", "CONSEIL DEPARTEMENTAL", TStyleEntete::EtatAdresse, "DEPARTEMENT : PARIS"},
        {"", "", "VILLE DE PARIS", TStyleEntete::EtatAdresse, "VILLE DE PARIS"},
        {"", "", "", TStyleEntete::EtatAdresse, ""},
        {"ILE-DE-FRANCE", "", "CONSEIL REGIONAL", TStyleEntete::EtatPassation, "Région : ILE-DE-FRANCE"},
        {"", "PARIS", "CONSEIL DEPARTEMENTAL", TStyleEntete::EtatPassation, "Département : PARIS"},
        {"", "", "", TStyleEntete::EtatPassation, ""},
    };
    for (const Cas& c : cas) {
        TEntetePage e = etablissement();
        e.region = QString::fromUtf8(c.region);
        e.departement = QString::fromUtf8(c.departement);
        e.collectivite = QStringLiteral("AUTRE");  // its kind is never printed
        e.libelleCollectivite = QString::fromUtf8(c.collectivite);
        const QStringList textes = entete(e, c.style);
        // Any failed check below then shows all the texts of the heading, joined by "|".
        SCOPED_TRACE(textes.join(QLatin1Char('|')).toStdString());
        const QString attendu = QString::fromUtf8(c.attendu);
        // With nothing expected there is no line to look for; the checks after this one then prove
        // that no label and no bare caption was printed.
        if (!attendu.isEmpty()) {
            EXPECT_TRUE(textes.contains(attendu));
        }
        // The label stands in only for a local authority without region or département.
        EXPECT_EQ(textes.contains(e.libelleCollectivite), !e.libelleCollectivite.isEmpty() && attendu == e.libelleCollectivite);
        EXPECT_FALSE(textes.contains(QStringLiteral("AUTRE")));
        // No label is printed without its value.
        for (const QString& t : textes) {
            // With an empty region, a caption such as "REGION :" would end in a colon and fail
            // here. This holds for the two layouts of the table only: the mixed-case block prints
            // "Etablissement :" as a text of its own.
            EXPECT_FALSE(t.endsWith(QLatin1Char(':'))) << t.toStdString();
        }
        // These lines do not depend on the local authority, so they are expected for each row,
        // including those without any authority.
        EXPECT_TRUE(textes.contains(QStringLiteral("Ministère : Education nationale")));
        EXPECT_TRUE(textes.contains(QStringLiteral("Académie : Paris")));
        EXPECT_TRUE(textes.contains(QStringLiteral("Etablissement : 0750001A")));
        EXPECT_TRUE(textes.contains(QStringLiteral("Exercice : 2024")));
        EXPECT_TRUE(textes.contains(QStringLiteral("Edité le : 15/03/2024")));
        EXPECT_TRUE(textes.contains(QStringLiteral("Page : 1")));
    }
}

TEST(ReportHeading, TheAddressFollowsTheNameAndTheTownMovesUpIntoAnEmptySecondLine) {
    for (const TStyleEntete style : {TStyleEntete::EtatAdresse, TStyleEntete::AcademieDeAdresse}) {
        TEntetePage e = etablissement();
        const auto avec = placesEntete(e, style);
        // The street is the reference; the other lines are measured from it in steps of 5 mm, so
        // the test does not depend on where the block begins.
        const double a1 = haut(avec, "8 RUE DU HAVRE");
        EXPECT_DOUBLE_EQ(haut(avec, "BP 12"), a1 + 5);
        EXPECT_DOUBLE_EQ(haut(avec, "75009 PARIS"), a1 + 10);
        // The title sits below the whole block.
        EXPECT_EQ(avec.last().second, QStringLiteral("TITRE"));
        // The three lines have their tops at a1, a1 + 5 and a1 + 10, so the last one ends at a1 +
        // 15. A title above that would overlap the town.
        EXPECT_GE(avec.last().first, a1 + 15);

        e.adresse2.clear();
        const auto sans = placesEntete(e, style);
        EXPECT_DOUBLE_EQ(haut(sans, "75009 PARIS"), haut(sans, "8 RUE DU HAVRE") + 5);
        // Exactly one text fewer: the empty second line leaves no blank text behind, and nothing
        // else disappears with it.
        EXPECT_EQ(sans.size(), avec.size() - 1);
    }
}

TEST(ReportHeading, AcademieCaptionsOfTheListLayouts) {
    const TEntetePage e = etablissement();
    const QStringList adresse = entete(e, TStyleEntete::AcademieDeAdresse);
    EXPECT_TRUE(adresse.contains(QStringLiteral("Académie de : Paris")));
    // Code and name share one text here, whereas the block layout below prints them as separate
    // texts.
    EXPECT_TRUE(adresse.contains(QStringLiteral("0750001A LYCEE CONDORCET")));

    const QStringList bloc = entete(e, TStyleEntete::AcademieDeBloc);
    SCOPED_TRACE(bloc.join(QLatin1Char('|')).toStdString());
    EXPECT_TRUE(bloc.contains(QStringLiteral("Académie de Paris")));
    EXPECT_TRUE(bloc.contains(QStringLiteral("Exercice : 2024")));
    // Code, name and town below one another.
    const auto places = placesEntete(e, TStyleEntete::AcademieDeBloc);
    // Equal steps of 5 mm show that the three texts are stacked, which contains() alone could not
    // tell.
    EXPECT_DOUBLE_EQ(haut(places, "LYCEE CONDORCET"), haut(places, "0750001A") + 5);
    EXPECT_DOUBLE_EQ(haut(places, "PARIS"), haut(places, "0750001A") + 10);

    // The next two layouts print the same three values on one line and differ in their order:
    // code, name, town here, then name, town, code.
    EXPECT_TRUE(entete(e, TStyleEntete::AcademieDe).contains(QStringLiteral("0750001A LYCEE CONDORCET PARIS")));
    EXPECT_TRUE(entete(e, TStyleEntete::AcademieDeNomVilleCode).contains(QStringLiteral("LYCEE CONDORCET PARIS 0750001A")));
    EXPECT_TRUE(entete(e, TStyleEntete::Standard).contains(QStringLiteral("Académie : Paris")));
    // Only the captions are in capitals; the values keep their own case, as "ACADEMIE : Paris"
    // shows.
    const QStringList capitales = entete(e, TStyleEntete::Capitales);
    for (const char* t : {"ACADEMIE : Paris", "Exercice : 2024", "0750001A LYCEE CONDORCET PARIS", "PAGE : 1", "DATE : 15/03/2024"})
        EXPECT_TRUE(capitales.contains(QString::fromUtf8(t))) << t;
}

// The mixed-case block: the establishment's code after "Etablissement :", its name and its town on the
// lines under the code, nothing in capitals but the establishment's own words.
TEST(ReportHeading, MixedCaseBlockPutsTheNameAndTownUnderTheCode) {
    const TEntetePage e = etablissement();
    const auto places = placesEntete(e, TStyleEntete::AcademieDeEtablissement);
    QStringList textes;
    for (const auto& t : places) textes << t.second;
    SCOPED_TRACE(textes.join(QLatin1Char('|')).toStdString());
    for (const char* t : {"Académie de Paris", "Exercice : 2024", "Etablissement :", "0750001A", "LYCEE CONDORCET",
                          "PARIS", "Page n°1", "Le 15/03/2024", "TITRE"})
        EXPECT_TRUE(textes.contains(QString::fromUtf8(t))) << t;
    // These two absences tell this layout from those that write the caption in capitals or join
    // code, name and town in one text.
    EXPECT_FALSE(textes.contains(QStringLiteral("ETABLISSEMENT :")));
    EXPECT_FALSE(textes.contains(QStringLiteral("0750001A LYCEE CONDORCET PARIS")));
    // Caption and code are two texts on the same line, so their tops must be equal; the name and
    // the town then follow 5 and 10 mm below.
    EXPECT_DOUBLE_EQ(haut(places, "0750001A"), haut(places, "Etablissement :"));
    EXPECT_DOUBLE_EQ(haut(places, "LYCEE CONDORCET"), haut(places, "0750001A") + 5);
    EXPECT_DOUBLE_EQ(haut(places, "PARIS"), haut(places, "0750001A") + 10);
    EXPECT_DOUBLE_EQ(haut(places, "Exercice : 2024"), haut(places, "Académie de Paris") + 5);
}
