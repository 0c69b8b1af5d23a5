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

#include "framework/exceptions.h"
#include "ledrin/direct_debits/import/pupils_import.h"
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

}  // namespace
