// The pupils import on files made by an outside writer (Python's zipfile and lxml): numbers padded,
// persons matched by IBAN or by name and postcode, HTML references decoded (an unclosed "&" drops the
// rest), a pupil without responsible person not kept, the school year checked; a DOCTYPE, an entry
// that is no bare name ("../x"), a file past the size bound or for another establishment refused with
// nothing stored; two users importing at once keep their rows apart.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "ledrin/direct_debits/import/pupils_import.h"
#include "ledrin/direct_debits/import/pupils_import_report.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::import;

namespace {

// Builds ExportXML_QOR_<code>.zip: argv = zip path, code, year, pupils as JSON, options as JSON.
const char* const kFabrique = R"PY(
import sys, json, zipfile
from lxml import etree
chemin, code, annee, eleves, options = sys.argv[1], sys.argv[2], sys.argv[3], json.loads(sys.argv[4]), json.loads(sys.argv[5])
racine = etree.Element('BEE_ELEVES')
p = etree.SubElement(racine, 'PARAMETRES')
etree.SubElement(p, 'UAJ').text = options.get('uaj', code)
etree.SubElement(p, 'ANNEE_SCOLAIRE').text = annee
liste = etree.SubElement(etree.SubElement(racine, 'DONNEES'), 'ELEVES')
for e in eleves:
    x = etree.SubElement(liste, 'ELEVE')
    for k in ('ELENOET', 'NOM', 'PRENOM', 'CODE_REGIME', 'CODE_CATEGORIE', 'LIB_CATEGORIE'):
        if k in e: etree.SubElement(x, k).text = e[k]
    if 'RESP' in e:
        r = etree.SubElement(x, 'RESP_FINANCIER')
        for k, v in e['RESP'].items(): etree.SubElement(r, k).text = v
texte = etree.tostring(racine, xml_declaration=True, encoding='UTF-8')
texte = texte.replace(b'@EACUTE@', b'&eacute;').replace(b'@E233@', b'&#233;').replace(b'@AMP@', b'&')
if options.get('doctype'):
    texte = texte.replace(b'<BEE_ELEVES>', b'<!DOCTYPE BEE_ELEVES [<!ENTITY x "y">]><BEE_ELEVES>', 1)
texte += b' ' * options.get('bourrage', 0)
with zipfile.ZipFile(chemin, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr(code + '.xml', texte)
    if options.get('intrus'): z.writestr(options['intrus'], b'x')
)PY";

QJsonObject resp(const char* nom, const char* prenom, const char* iban, const char* cp = "75001", const char* adresse = "1 RUE DE PARIS") {
    QJsonObject r{{QStringLiteral("NOM"), QString::fromUtf8(nom)}, {QStringLiteral("PRENOM"), QString::fromUtf8(prenom)},
                  {QStringLiteral("LIGNE1_ADRESSE"), QString::fromUtf8(adresse)}, {QStringLiteral("CODE_POSTAL"), QString::fromUtf8(cp)},
                  {QStringLiteral("LIBELLE_POSTAL"), QStringLiteral("PARIS")}, {QStringLiteral("LL_COMPTE"), QString::fromUtf8(nom)},
                  {QStringLiteral("BIC"), QStringLiteral("BDFEFRPPCCT")}};
    if (*iban) {
        r.insert(QStringLiteral("IBAN_CODE_PAYS_CLE"), QString::fromUtf8(iban).left(4));
        r.insert(QStringLiteral("RIB"), QString::fromUtf8(iban).mid(4));
    }
    return r;
}
QJsonObject eleve(const char* numero, const char* nom, const char* regime, const QJsonObject& r = {}) {
    QJsonObject e{{QStringLiteral("ELENOET"), QString::fromUtf8(numero)}, {QStringLiteral("NOM"), QString::fromUtf8(nom)},
                  {QStringLiteral("PRENOM"), QStringLiteral("Eve")}, {QStringLiteral("CODE_REGIME"), QString::fromUtf8(regime)}};
    if (!r.isEmpty()) e.insert(QStringLiteral("RESP"), r);
    return e;
}

class Import : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        ASSERT_TRUE(dossier.isValid());
    }
    Poste poste;
    TdmAssistRecepResponsables dm{*poste.dm, College()};
    QTemporaryDir dossier;

    QString fabriquer(const QString& code, const QJsonArray& eleves, const QJsonObject& options = {},
                      const QString& annee = QStringLiteral("2017")) {
        const QString zip = QDir(dossier.path()).filePath(QStringLiteral("ExportXML_QOR_") + code + QStringLiteral(".zip"));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromLatin1(kFabrique), zip, code, annee,
                 QString::fromUtf8(QJsonDocument(eleves).toJson(QJsonDocument::Compact)),
                 QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        return zip;
    }
    QString refus(const QString& zip, const QString& code = QStringLiteral("0750002B")) {
        try {
            dm.ReceptionXML(zip, QStringLiteral("0750002B"), false, code);
        } catch (const qor::EQorError& e) {
            return e.Message();
        }
        return {};
    }
};

TEST(Decodage, HtmlReferences) {
    const struct {
        const char* texte;
        const char* attendu;
    } cas[] = {{"H&eacute;l&#233;ne", "Héléne"}, {"A &amp; B", "A & B"}, {"L&rsquo;X", "L'X"},
               {"DUPONT &ET", "DUPONT "},        {"a;b", "a;b"},         {"&euro;&nbsp;", "€ "}, {"&inconnu;X", "X"}};
    for (const auto& c : cas) EXPECT_EQ(DecoderTexteXML(QString::fromUtf8(c.texte)), QString::fromUtf8(c.attendu)) << c.texte;
}

TEST_F(Import, AFullReception) {
    const char* iban = "FR7630001007941234567890185";
    const QString zip = fabriquer(QStringLiteral("0750002B"), QJsonArray{
        eleve("123", "MARTIN", "2", resp("MARTIN", "Paul", iban)),
        eleve("124", "MARTIN", "3", resp("MARTIN", "Paul", iban)),                  // same IBAN: one debtor
        eleve("200", "H@EACUTE@RAULT", "2", resp("durand", "Anne", "", "75002")),    // no IBAN: matched by name and postcode
        eleve("201", "DURAND", "2", resp("DURAND", "ANNE", "", "75002")),
        eleve("202", "DURAND", "2", resp("DURAND", "Anne", "", "75003")),           // another postcode: another person
        eleve("300", "SEUL @AMP@ CO", "X"),                                          // no responsible person; unknown quality
        eleve("123456", "LONG", "2", resp("LONG", "Lea", "FR7610107001011234567890129")),
    });
    EXPECT_TRUE(dm.TestReceptDeb(QStringLiteral("0750002B")));
    ASSERT_EQ(dm.CheminZip(dossier.path(), QStringLiteral("0750002B")), zip);
    const auto lu = dm.ReceptionXML(zip, QStringLiteral("0750002B"), false, QStringLiteral("0750002B"));
    EXPECT_EQ(lu.eleves, 7);
    EXPECT_TRUE(lu.sansResponsable);
    EXPECT_TRUE(lu.sansQualite);
    EXPECT_FALSE(dm.Executer(QStringLiteral("0750002B"), false));
    EXPECT_EQ(Lignes("SELECT E.NUMERO, E.NOM, COALESCE(E.QUALITE_ELEVE_ID, '-'), D.NOM, D.CODE_POSTAL FROM ELEVES E JOIN DEBITEURS D "
                     "ON D.DEBITEUR_ID = E.DEBITEUR_ID ORDER BY E.NUMERO").toStdString(),
              "00123|MARTIN|2|MARTIN|75001\n00124|MARTIN|3|MARTIN|75001\n00200|HéRAULT|2|durand|75002\n"
              "00201|DURAND|2|durand|75002\n00202|DURAND|2|DURAND|75003\n123456|LONG|2|LONG|75001");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEBITEURS"), 4);
    EXPECT_EQ(Lignes("SELECT D.OK_POUR_PRELEVER, M.ETAT, M.IBAN FROM DEBITEURS D JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = "
                     "D.MANDAT_SEPA_ID WHERE D.NOM = 'MARTIN'"),
              QStringLiteral("N|N|FR7630001007941234567890185"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{5}[A-Z]$")).match(Texte("SELECT NUMERO FROM DEBITEURS WHERE NOM = 'MARTIN'")).hasMatch());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_ELEVES") + Entier("SELECT COUNT(*) FROM W_RESPONSABLES"), 0);
    EXPECT_EQ(Texte("SELECT DATE_RECEPT_DEB FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"), QStringLiteral("2018-06-15"));
    EXPECT_FALSE(dm.TestReceptDeb(QStringLiteral("0750002B")));  // done for this school year
}

TEST_F(Import, RefusedFilesStoreNothing) {
    const QJsonArray un{eleve("1", "A", "2", resp("A", "B", "FR7630001007941234567890185"))};
    const struct {
        const char* nom;
        QJsonObject options;
        const char* message;
    } cas[] = {
        {"doctype", {{QStringLiteral("doctype"), true}}, "déclare un type de document (DOCTYPE)"},
        {"../x", {{QStringLiteral("intrus"), QStringLiteral("../x")}}, "Le fichier de transfert contient un élément invalide : ../x"},
        {"oversize", {{QStringLiteral("bourrage"), 4096}}, "dépasse la taille admise."},
        {"another establishment", {{QStringLiteral("uaj"), QStringLiteral("0750001A")}}, "Le fichier ne concerne pas l'établissement."},
    };
    dm.tailleMax = 2048;
    for (const auto& c : cas) {
        const QString zip = fabriquer(QStringLiteral("0750002B"), un, c.options);
        EXPECT_TRUE(refus(zip).contains(QString::fromUtf8(c.message))) << c.nom << ": " << refus(zip).toStdString();
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_ELEVES") + Entier("SELECT COUNT(*) FROM ELEVES"), 0) << c.nom;
    }
    // An IBAN whose check digits are wrong refuses the set, naming the person and the pupil.
    const QString cle = fabriquer(QStringLiteral("0750002B"),
                                  QJsonArray{eleve("7", "DURAND", "2", resp("DURAND", "Luc", "FR7630001007941234567890186"))});
    EXPECT_EQ(refus(cle), QString::fromUtf8("L'IBAN FR7630001007941234567890186 de DURAND Luc, responsable de l'élève 00007 - "
                                            "DURAND Eve, est incorrect (clé de contrôle) : la réception est refusée. "
                                            "Corrigez-le dans le fichier des élèves avant de le réceptionner."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_ELEVES") + Entier("SELECT COUNT(*) FROM W_RESPONSABLES") +
                  Entier("SELECT COUNT(*) FROM MANDATS_SEPA"),
              0);
    // The school year: 2017 for a working date of June 2018, the calendar year in the "T" zone.
    const QString zip = fabriquer(QStringLiteral("0750002B"), un, {}, QStringLiteral("2018"));
    EXPECT_EQ(refus(zip), QString::fromUtf8("Le fichier ne concerne pas l'exercice en cours."));
    auto t = College();
    t.codeMetropole = QLatin1Char('T');
    TdmAssistRecepResponsables dmT(*poste.dm, t);
    EXPECT_EQ(dmT.ReceptionXML(zip, QStringLiteral("0750002B"), false, QStringLiteral("0750002B")).eleves, 1);
    EXPECT_THROW(dm.CheminZip(dossier.path(), QStringLiteral("0750009Z")), qor::EQorError);
}

// A debtor without pupils, direct debits or receipt lines, whose mandate was last used 15 months ago,
// loses its mandates; with a zero advance balance it goes.
TEST_F(Import, ObsoleteDebtors) {
    Debiteur garde(QStringLiteral("GARDE"), QStringLiteral("RUMG"));
    garde.utilisation = QDate(2017, 3, 10);
    garde.verse = QStringLiteral("12");
    const long long g = AjouterDebiteur(garde);
    Debiteur part(QStringLiteral("PART"), QStringLiteral("RUMP"));
    part.utilisation = QDate(2017, 3, 10);
    const long long p = AjouterDebiteur(part);
    Debiteur recent(QStringLiteral("RECENT"), QStringLiteral("RUMR"));
    recent.utilisation = QDate(2017, 6, 10);
    const long long r = AjouterDebiteur(recent);
    dm.ReceptionXML(fabriquer(QStringLiteral("0750002B"), QJsonArray{}), QStringLiteral("0750002B"), false, QStringLiteral("0750002B"));
    dm.Executer(QStringLiteral("0750002B"), false);
    EXPECT_EQ(Lignes(QStringLiteral("SELECT D.NOM, COUNT(M.MANDAT_SEPA_ID) FROM DEBITEURS D LEFT JOIN MANDATS_SEPA M ON "
                                    "M.DEBITEUR_ID = D.DEBITEUR_ID WHERE D.DEBITEUR_ID IN (%1, %2, %3) GROUP BY D.NOM ORDER BY D.NOM")
                         .arg(g).arg(p).arg(r)),
              QStringLiteral("GARDE|0\nRECENT|1"));
}

// Two users read at once (one file each, into the same work tables): each execution writes its own rows.
TEST_F(Import, TwoImportsNeverMixTheirRows) {
    const QString a = fabriquer(QStringLiteral("0750002B"), QJsonArray{eleve("1", "COLLEGE", "2", resp("PARENT", "A", "FR7630001007941234567890185"))});
    const QString b = fabriquer(QStringLiteral("0750001A"), QJsonArray{eleve("1", "AGENCE", "3", resp("PARENT", "B", "FR7610107001011234567890129")),
                                                                       eleve("2", "AGENCE", "3", resp("PARENT", "B", "FR7610107001011234567890129"))});
    Poste autre;
    TdmAssistRecepResponsables dm2(*autre.dm, Agence());
    dm.ReceptionXML(a, QStringLiteral("0750002B"), false, QStringLiteral("0750002B"));
    dm2.ReceptionXML(b, QStringLiteral("0750001A"), false, QStringLiteral("0750001A"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_ELEVES"), 3);
    dm.Executer(QStringLiteral("0750002B"), false);
    dm2.Executer(QStringLiteral("0750001A"), false);
    EXPECT_EQ(Lignes("SELECT ETABLISSEMENT_ID, NUMERO, NOM FROM ELEVES ORDER BY ETABLISSEMENT_ID, NUMERO"),
              QStringLiteral("0750001A|00001|AGENCE\n0750001A|00002|AGENCE\n0750002B|00001|COLLEGE"));
    EXPECT_EQ(Lignes("SELECT ETABLISSEMENT_ID, PRENOM FROM DEBITEURS ORDER BY ETABLISSEMENT_ID"),
              QStringLiteral("0750001A|B\n0750002B|A"));
}

// What the reading will receive as printed: persons in capitals, pupils numbered, "(*)" for a pupil
// without a person and the note that it is not kept; the category column only with categories.
TEST_F(Import, ThePrintOfWhatWillBeReceived) {
    const QString zip = fabriquer(QStringLiteral("0750002B"), QJsonArray{
        eleve("123", "MARTIN", "2", resp("martin", "Paul", "FR7630001007941234567890185")),
        eleve("300", "SEUL", "3"),
    });
    dm.ReceptionXML(zip, QStringLiteral("0750002B"), false, QStringLiteral("0750002B"));
    const auto lignes = dm.LignesEdition(false);
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0].responsable, QStringLiteral("(*)"));
    EXPECT_EQ(lignes[1].responsable, QStringLiteral("MARTIN Paul"));
    EXPECT_EQ(lignes[1].eleve, QStringLiteral("00123 - MARTIN Eve"));
    auto r = CreerEtatResponsables(qor::TEntetePage::Courant(), QStringLiteral("COLLEGE VOLTAIRE"), lignes, false);
    const QString texte = PagesPdf(*r).join(QLatin1Char('\f'));
    EXPECT_TRUE(texte.contains(QStringLiteral("RESPONSABLES A RECEPTIONNER"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Etablissement : COLLEGE VOLTAIRE")));
    EXPECT_TRUE(texte.contains(QStringLiteral("MARTIN Paul")));
    EXPECT_TRUE(texte.contains(QStringLiteral("00300 - SEUL Eve")));
    EXPECT_TRUE(texte.contains(QString::fromUtf8("(*) Les élèves sans responsable ne sont pas conservés.")));
    EXPECT_FALSE(texte.contains(QString::fromUtf8("Catégorie")));
}

// A second reception of the school year with categories managed only moves the known pupils whose
// category changed (code or label), prints them with their old and new codes, completes the
// tariffs and drops the unused ones; persons, new pupils and the reception date stay as they were.
TEST_F(Import, ASecondReceptionUpdatesTheCategories) {
    Sql("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = 'O' WHERE ETABLISSEMENT_ID = '0750002B'");
    const auto avec = [](QJsonObject e, const char* code, const char* libelle) {
        e.insert(QStringLiteral("CODE_CATEGORIE"), QString::fromUtf8(code));
        e.insert(QStringLiteral("LIB_CATEGORIE"), QString::fromUtf8(libelle));
        return e;
    };
    const char* iban = "FR7630001007941234567890185";
    const QString premier = fabriquer(QStringLiteral("0750002B"), QJsonArray{
        avec(eleve("101", "MARTIN", "2", resp("MARTIN", "Paul", iban)), "A", "BOURSIER"),
        avec(eleve("102", "MARTIN", "2", resp("MARTIN", "Paul", iban)), "B", "AUTRE"),
        avec(eleve("103", "DURAND", "3", resp("DURAND", "Anne", "", "75002")), "A", "BOURSIER"),
        avec(eleve("105", "DURAND", "2", resp("DURAND", "Anne", "", "75002")), "B", "AUTRE"),
    });
    dm.ReceptionXML(premier, QStringLiteral("0750002B"), true, QStringLiteral("0750002B"));
    dm.Executer(QStringLiteral("0750002B"), true);
    ASSERT_FALSE(dm.TestReceptDeb(QStringLiteral("0750002B")));
    Sql("UPDATE ETABLISSEMENTS SET DATE_RECEPT_DEB = '2017-09-20' WHERE ETABLISSEMENT_ID = '0750002B'");
    const long long debiteurs = Entier("SELECT COUNT(*) FROM DEBITEURS");

    const QString second = fabriquer(QStringLiteral("0750002B"), QJsonArray{
        avec(eleve("101", "MARTIN", "2", resp("MARTIN", "Paul", iban)), "B", "AUTRE"),       // moves to B
        avec(eleve("102", "MARTIN", "2", resp("MARTIN", "Paul", iban)), "B", "AUTRE"),       // unchanged
        avec(eleve("103", "DURAND", "9", resp("DURAND", "Anne", "", "75002")), "C", "NOUVEAU"),  // a new category
        avec(eleve("104", "NOUVEL", "2", resp("NOUVEL", "Max", "", "75004")), "A", "BOURSIER"),  // unknown: not taken
        eleve("105", "DURAND", "2", resp("DURAND", "Anne", "", "75002")),                   // no category: left alone
    });
    dm.ReceptionXML(second, QStringLiteral("0750002B"), true, QStringLiteral("0750002B"), true);
    EXPECT_TRUE(dm.ExisteChangementsCategorie());
    const struct {
        const char *numero, *attendu;  // flag|old code|new code|quality in the work table
    } cas[] = {{"00101", "M|A|B|2"}, {"00102", "|-|B|2"}, {"00103", "M|A|C|3"}, {"00104", "|-|A|2"}, {"00105", "I|-||2"}};
    for (const auto& c : cas)
        EXPECT_EQ(Lignes(QStringLiteral("SELECT MAJ_CODE_CATEGORIE, ANC_CODE_CATEGORIE, NV_CODE_CATEGORIE, QUALITE_ELEVE_ID FROM "
                                        "W_ELEVES WHERE NUMERO = '%1'").arg(QString::fromLatin1(c.numero))),
                  QString::fromLatin1(c.attendu))
            << c.numero;  // 103 keeps its known quality 3, not the file's 9
    const auto lignes = dm.LignesEdition(true);
    ASSERT_EQ(lignes.size(), 2u);
    auto r = CreerEtatElevesAMettreAJour(qor::TEntetePage::Courant(), QStringLiteral("COLLEGE VOLTAIRE"), lignes);
    const QString texte = PagesPdf(*r).join(QLatin1Char('\f'));
    EXPECT_TRUE(texte.contains(QStringLiteral("ELEVES A METTRE A JOUR"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Ancienne catégorie")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("00101 - MARTIN Eve\\s+A\\s+B")).match(texte).hasMatch()) << texte.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("00103 - DURAND Eve\\s+A\\s+C")).match(texte).hasMatch());

    dm.Executer(QStringLiteral("0750002B"), true, true);
    EXPECT_EQ(Lignes("SELECT E.NUMERO, C.CODE, C.LIBELLE FROM ELEVES E JOIN CATEGORIES_REVENUS C ON C.CATEGORIE_REVENU_ID = "
                     "E.CATEGORIE_REVENU_ID ORDER BY E.NUMERO").toStdString(),
              "00101|B|AUTRE\n00102|B|AUTRE\n00103|C|NOUVEAU\n00105|B|AUTRE");
    // A is no longer used: its tariffs and the category go; C's tariff is created, still to enter.
    EXPECT_EQ(Lignes("SELECT C.CODE, T.QUALITE_ELEVE_ID, T.AUTO FROM TARIFS_PRELEVEMENTS T JOIN CATEGORIES_REVENUS C ON "
                     "C.CATEGORIE_REVENU_ID = T.CATEGORIE_REVENU_ID WHERE T.ETABLISSEMENT_ID = '0750002B' ORDER BY 1, 2").toStdString(),
              "B|2|O\nC|3|O");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CATEGORIES_REVENUS WHERE ETABLISSEMENT_ID = '0750002B' AND CODE = 'A'"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEBITEURS"), debiteurs);
    EXPECT_EQ(Texte("SELECT DATE_RECEPT_DEB FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"), QStringLiteral("2017-09-20"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_ELEVES") + Entier("SELECT COUNT(*) FROM W_RESPONSABLES"), 0);
    Sql("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = 'N' WHERE ETABLISSEMENT_ID = '0750002B'");
}

// A second reception of the school year also brings the known pupils' persons' new bank details:
// the persons whose IBAN or BIC differs from their debtor's current mandate are listed ("Changements
// bancaires", landscape, the base's details then the file's) and, on "Terminer", an "N" mandate takes
// them in place, a revoked or lapsed one is followed by a new "N" one, one in force is never touched,
// a debtor without a mandate gets one; a new person or an unchanged one is left alone. The mandate
// is read again under lock when written: one another workstation put in force, or already gave the
// new details, since the reading stays as it is.
TEST_F(Import, ASecondReceptionUpdatesTheBankDetails) {
    Sql("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = 'O' WHERE ETABLISSEMENT_ID = '0750002B'");
    // Each person's own old and new IBAN (the file's persons are told apart by their IBAN).
    // (with their check digits: a wrong one refuses the file)
    const auto ancien = [](std::size_t i) {
        return qor::CalculerIBAN(QStringLiteral("3000100794000000") + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')) + QStringLiteral("000"));
    };
    const auto nouveau = [](std::size_t i) {
        return qor::CalculerIBAN(QStringLiteral("1010700101000000") + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')) + QStringLiteral("000"));
    };
    const struct {
        const char* nom;
        const char* etat;      // the current mandate's state, "" for none
        bool nouvelIban;       // the file's IBAN: the new one, else the old
        const char* bic;
        const char* ensuite;   // what another workstation does after the reading ("" nothing)
        const char* drapeau;   // MAJ_IBAN_BIC|ANC_IBAN|ANC_BIC read
        const char* mandats;   // the debtor's mandates afterwards: current first, then the others by id
    } cas[] = {
        {"ENATTENTE", "N", true, "BDFEFRPPCCT", "", "M|@A|BDFEFRPPCCT",
         "N @N BDFEFRPPCCT (same row)"},
        {"REVOQUE", "R", true, "BDFEFRPPCCT", "", "M|@A|BDFEFRPPCCT",
         "N @N BDFEFRPPCCT; R @A BDFEFRPPCCT"},
        {"CADUC", "C", false, "AGRIFRPP882", "", "M|@A|BDFEFRPPCCT",
         "N @A AGRIFRPP882; C @A BDFEFRPPCCT"},
        {"ENVIGUEUR", "A", true, "BDFEFRPPCCT", "", "M|@A|BDFEFRPPCCT",
         "A @A BDFEFRPPCCT (same row)"},
        {"SANSMANDAT", "", true, "BDFEFRPPCCT", "", "M|-|-", "N @N BDFEFRPPCCT"},
        {"INCHANGE", "N", false, "BDFEFRPPCCT", "", "|-|-", "N @A BDFEFRPPCCT (same row)"},
        {"ACTIVEAILLEURS", "N", true, "BDFEFRPPCCT", "UPDATE MANDATS_SEPA SET ETAT = 'A' WHERE MANDAT_SEPA_ID = %1",
         "M|@A|BDFEFRPPCCT", "A @A BDFEFRPPCCT (same row)"},
        {"DEJASAISI", "R", true, "BDFEFRPPCCT",
         "UPDATE MANDATS_SEPA SET IBAN = '%2', TITULAIRE_COMPTE = 'DEJASAISI Jean' WHERE "
         "MANDAT_SEPA_ID = %1",
         "M|@A|BDFEFRPPCCT", "R @N BDFEFRPPCCT (same row)"},
    };
    QJsonArray eleves;
    std::vector<long long> debiteurs, mandats;
    const auto attendu = [&](const char* modele, std::size_t i) {
        return QString::fromUtf8(modele).replace(QStringLiteral("@A"), ancien(i)).replace(QStringLiteral("@N"), nouveau(i));
    };
    int numero = 500;
    for (std::size_t i = 0; i < std::size(cas); ++i) {
        const auto& c = cas[i];
        Debiteur d(QString::fromUtf8(c.nom), *c.etat ? QStringLiteral("RUM") + QString::fromUtf8(c.nom) : QString());
        d.ok = QStringLiteral("N");
        d.iban = ancien(i);
        debiteurs.push_back(AjouterDebiteur(d));
        if (*c.etat)
            Sql(QStringLiteral("UPDATE MANDATS_SEPA SET ETAT = '%1' WHERE DEBITEUR_ID = %2").arg(QString::fromUtf8(c.etat)).arg(debiteurs.back()));
        mandats.push_back(Entier(QStringLiteral("SELECT COALESCE(MANDAT_SEPA_ID, 0) FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(debiteurs.back())));
        const QString n = QString::number(++numero);
        AjouterEleve(debiteurs.back(), n.rightJustified(5, QLatin1Char('0')), QStringLiteral("2"));
        QJsonObject r = resp(c.nom, "Jean", (c.nouvelIban ? nouveau(i) : ancien(i)).toUtf8().constData(), "75001", "1 rue de Paris");
        r.insert(QStringLiteral("BIC"), QString::fromUtf8(c.bic));
        r.insert(QStringLiteral("LL_COMPTE"), QString::fromUtf8(c.nom) + QStringLiteral(" Jean"));
        eleves.append(eleve(n.toUtf8().constData(), c.nom, "2", r));
    }
    eleves.append(eleve("600", "NOUVEL", "2", resp("NOUVEL", "Max", "FR7610107001011234567890129", "75004")));  // an unknown pupil and person
    const long long avant = Entier("SELECT COUNT(*) FROM DEBITEURS");

    dm.ReceptionXML(fabriquer(QStringLiteral("0750002B"), eleves), QStringLiteral("0750002B"), true, QStringLiteral("0750002B"), true);
    EXPECT_TRUE(dm.ExisteChangementsBancaires());
    for (std::size_t i = 0; i < std::size(cas); ++i)
        EXPECT_EQ(Lignes(QStringLiteral("SELECT MAJ_IBAN_BIC, ANC_IBAN, ANC_BIC FROM W_RESPONSABLES WHERE DEBITEUR_ID = %1").arg(debiteurs[i])).toStdString(),
                  attendu(cas[i].drapeau, i).toStdString())
            << cas[i].nom;
    EXPECT_EQ(Lignes("SELECT COALESCE(MAJ_IBAN_BIC, '') FROM W_RESPONSABLES WHERE NOM = 'NOUVEL'"), QString());

    // The list: the base's details, then the file's, on the pupil's line.
    const auto lignes = dm.LignesChangementsBancaires();
    EXPECT_EQ(lignes.size(), 7u);
    auto etat = CreerEtatChangementsBancaires(qor::TEntetePage::Courant(), QStringLiteral("COLLEGE VOLTAIRE"), lignes);
    EXPECT_EQ(etat->pageSetup().orientation, qor::report::Orientation::Landscape);
    EXPECT_EQ(etat->documentName(), QStringLiteral("Responsables changements bancaires"));
    const QString texte = PagesPdf(*etat).join(QLatin1Char('\f'));
    EXPECT_TRUE(texte.contains(QStringLiteral("INFORMATIONS BANCAIRES A METTRE A JOUR"))) << texte.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Responsable\\s+Elève\\s+Info QOR\\s+Info Elvanor")).match(texte).hasMatch())
        << texte.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("REVOQUE Jean\\s+00502 - REVOQUE Eve\\s+") + ancien(1) +
                                   QStringLiteral("\\s+BDFEFRPPCCT\\s+") + nouveau(1) + QStringLiteral("\\s+BDFEFRPPCCT"))
                    .match(texte).hasMatch())
        << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("INCHANGE")));

    for (std::size_t i = 0; i < std::size(cas); ++i)
        if (*cas[i].ensuite) Sql(QString::fromUtf8(cas[i].ensuite).arg(mandats[i]).arg(nouveau(i)));
    dm.Executer(QStringLiteral("0750002B"), true, true);
    for (std::size_t i = 0; i < std::size(cas); ++i) {
        const long long courant = Entier(QStringLiteral("SELECT COALESCE(MANDAT_SEPA_ID, 0) FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(debiteurs[i]));
        QString vu = Lignes(QStringLiteral("SELECT CONCAT(ETAT, ' ', IBAN, ' ', BIC) FROM MANDATS_SEPA WHERE MANDAT_SEPA_ID = %1").arg(courant));
        if (courant == mandats[i]) vu += QStringLiteral(" (same row)");
        const QString autres = Lignes(QStringLiteral("SELECT CONCAT(ETAT, ' ', IBAN, ' ', BIC) FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1 AND "
                                                     "MANDAT_SEPA_ID <> %2 ORDER BY MANDAT_SEPA_ID").arg(debiteurs[i]).arg(courant));
        if (!autres.isEmpty()) vu += QStringLiteral("; ") + autres;
        EXPECT_EQ(vu.toStdString(), attendu(cas[i].mandats, i).toStdString()) << cas[i].nom;
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEBITEURS"), avant);  // the new person is not created
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MANDATS_SEPA WHERE ETAT = 'N' AND DATE_MANDAT_SEPA = '2018-06-15'"), 4);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_ELEVES") + Entier("SELECT COUNT(*) FROM W_RESPONSABLES"), 0);
    Sql("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = 'N' WHERE ETABLISSEMENT_ID = '0750002B'");
}

}  // namespace
