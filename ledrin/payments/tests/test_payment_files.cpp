// Reading the outside applications' payment files: the folder's rules (marker, two files, a foreign
// name, the operation code of a ".BDF"), the record's fields and its bank key, the total record against
// the details, and the SEPA file's rules (names, two PmtInf, a missing RmtInf, a DOCTYPE, an oversize
// file, the announced count and sums against the transfers) and its marker, which a full disk never
// leaves half-written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ledrin/payments/payment_files.h"
#include "platform/file/testing/full_disk.h"
#include "platform/text/formats.h"

using namespace qor::ledrin::payments;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

void ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
}

// A record of `code` with the given fields (1-based positions) over blanks.
QByteArray enregistrement(const char* code, const char* operation, std::initializer_list<std::pair<int, const char*>> champs) {
    QByteArray r(240, ' ');
    r.replace(0, 2, code);
    r.replace(8, 2, operation);
    for (const auto& [pos, valeur] : champs) r.replace(pos - 1, static_cast<qsizetype>(qstrlen(valeur)), valeur);
    return r;
}

QByteArray detail(const char* operation = "20", const char* montant = "000000123456", const char* reference = "REF A") {
    return enregistrement("04", operation,
                          {{78, "30001007941234567890A"}, {99, "DUPONT JEAN"}, {129, "BNP PARIS"}, {153, reference},
                           {185, "SECOND"}, {229, montant}});
}

// The records numbered in their order (positions 3-8), as a writer numbers them.
QByteArray numerotes(QList<QByteArray> enregistrements) {
    for (qsizetype i = 0; i < enregistrements.size(); ++i)
        enregistrements[i].replace(2, 6, QByteArray::number(i + 1).rightJustified(6, '0'));
    return enregistrements.join();
}

QByteArray total(const char* montant, const char* operation = "20") { return enregistrement("09", operation, {{229, montant}}); }

QByteArray fichier240(const char* operation = "20") {
    return numerotes({enregistrement("01", "  ", {}), detail(operation), detail(operation, "000000000000", " DECALEE"),
                      total("000000123456", operation)});
}

// What a read of the folder says: the first payment's fields, or the message.
QString lireDossier(const QString& dossier, QChar zone = QLatin1Char('M')) {
    try {
        const TPaiementsLus l = LireDossierPaiements(dossier, zone);
        return QStringLiteral("%1 %2 %3 n=%4 %5|%6|%7|%8|%9").arg(l.etablissementId, l.typeFichier, l.marque ? "marque" : "-")
            .arg(l.Nombre())
            .arg(l.ribs.value(0), l.noms.value(0).trimmed(), l.reference1.value(1).trimmed(), l.montants.value(0),
                 l.total.toString(2));
    } catch (const EFichierPaiements& e) {
        return e.message;
    }
}

// The key an outside modulo 97 gives the bank identifier (letters by the French table).
QString clePython(const char* rib21) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys\nt=str.maketrans('ABCDEFGHIJKLMNOPQRSTUVWXYZ','12345678912345678923456789')\n"
                            "r=sys.argv[1].upper().translate(t)\nprint('%02d' % (97 - int(r + '00') % 97))"),
             QString::fromLatin1(rib21)});
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(FichiersPaiements, FolderRules) {
    struct Cas {
        std::vector<std::pair<const char*, QByteArray>> fichiers;
        const char* attendu;  // "%1" stands for the folder
    } cas[] = {
        {{{"0750002B.BDF", fichier240()}, {"QORPAI.MEM", " \r\n"}}, "0750002B BDF marque n=2 "},
        {{{"0750002B.bdf", fichier240()}, {"qorpai.mem", " \r\n"}}, "0750002B BDF marque n=2 "},
        {{{"0750002B.BDF", fichier240()}, {"0750002B.TXT", fichier240()}}, "La disquette contient plus d'un fichier à réceptionner."},
        {{{"0750002b.txt", fichier240()}, {"notes.doc", "x"}}, "0750002B TXT - n=2 "},
        {{{"0750002B.BDF", fichier240("21")}}, "Le fichier à réceptionner en %1 ne correspond pas à des paiements."},
        {{{"0750002B.TXT", fichier240("21")}}, "0750002B TXT - n=2 "},
        {{{"0750002B.QOR", fichier240()}}, "0750002B QOR - n=2 "},
        {{{"notes.doc", "x"}}, "Le fichier à réceptionner en %1 ne correspond pas à des paiements."},
        {{{"0750002B.BDF", enregistrement("01", "  ", {}) + enregistrement("09", "20", {})}},
         "Aucun enregistrement lu.\rLe fichier est peut-être corrompu."},
        {{{"0750002B.BDF", enregistrement("01", "  ", {}) + detail("20", "0000001234X6")}}, "Impossible de récupérer les paiements."},
    };
    for (const auto& c : cas) {
        QTemporaryDir d;
        for (const auto& [nom, octets] : c.fichiers) ecrire(d.filePath(QString::fromLatin1(nom)), octets);
        const QString lu = lireDossier(d.path());
        EXPECT_TRUE(lu.startsWith(U(c.attendu).replace(QStringLiteral("%1"), d.path()))) << lu.toStdString() << " / " << c.attendu;
    }
    EXPECT_EQ(lireDossier(QStringLiteral("  ")), "Veuillez renseigner le dossier de transfert.");
}

TEST(FichiersPaiements, RecordFieldsAndBankKey) {
    QTemporaryDir d;
    // A last block shorter than a record is no record.
    ecrire(d.filePath(QStringLiteral("0750002B.BDF")), fichier240() + QByteArray(100, ' '));
    const QString cle = clePython("30001007941234567890A");
    ASSERT_EQ(cle.size(), 2);
    EXPECT_EQ(PaiementsType::CleRIB(QStringLiteral("30001"), QStringLiteral("00794"), QStringLiteral("1234567890A")), cle);
    EXPECT_EQ(lireDossier(d.path()),
              QStringLiteral("0750002B BDF - n=2 30001007941234567890A%1|DUPONT JEAN|DECALEE|000000123456|123456.00").arg(cle));
    // A record whose position 153 is a blank: the reference starts at 154.
    const TPaiementsLus l = LireDossierPaiements(d.path(), QLatin1Char('M'));
    EXPECT_EQ(l.reference1.value(1), QStringLiteral("DECALEE").leftJustified(31, QLatin1Char(' ')));
    EXPECT_EQ(l.reference1.value(0), QStringLiteral("REF A").leftJustified(32, QLatin1Char(' ')));
    EXPECT_EQ(l.reference2.value(0).trimmed(), "SECOND");
    EXPECT_EQ(l.domiciliations.value(0).trimmed(), "BNP PARIS");
    EXPECT_EQ(l.empreinte.size(), 64);
    // Abroad the identifier keeps its 21 characters; codes that are not numbers get no key.
    EXPECT_EQ(LireDossierPaiements(d.path(), QLatin1Char('E')).ribs.value(0), "30001007941234567890A");
    EXPECT_EQ(PaiementsType::CleRIB(QStringLiteral("3000X"), QStringLiteral("00794"), QStringLiteral("12345678901")), QString());
}

// The total record a 240-character file closes with, against the records it counts and the details it
// sums: a file whose figures disagree (an amount changed, a record lost, a detail after the total, no
// total at all) is refused whole, naming the file, the total record and both figures; read before, it
// gave its payments as if the file were whole.
TEST(FichiersPaiements, TotalRecordAgainstTheDetails) {
    const auto m = [](const char* v) { return qor::formatAmount(*qor::Currency::parseDecimal(QString::fromLatin1(v)), 2); };
    const QByteArray entete = enregistrement("01", "  ", {});
    const QByteArray a = detail("20", "000000123456"), b = detail("20", "000000000050", "REF B");
    struct Cas {
        const char* nom;
        QByteArray fichier;
        QChar zone;
        QString attendu;  // after "Le fichier <path> est refusé : "; empty: read
    } cas[] = {
        {"figures that agree", numerotes({entete, a, b, total("000000123506")}), QLatin1Char('M'), {}},
        {"an amount changed by one cent", numerotes({entete, a, detail("20", "000000000049"), total("000000123506")}),
         QLatin1Char('M'),
         U("son enregistrement total « 09 » porte un montant de %1 alors que ses 2 virements (enregistrements « 04 ») "
           "totalisent %2.")
             .arg(m("1235.06"), m("1235.05"))},
        {"whole units in zone T", numerotes({entete, detail("20", "000000001500"), total("000000001400")}), QLatin1Char('T'),
         U("son enregistrement total « 09 » porte un montant de %1 alors que ses 1 virements (enregistrements « 04 ») "
           "totalisent %2.")
             .arg(m("1400"), m("1500"))},
        {"a detail lost", numerotes({entete, a, b, total("000000123456")}).remove(480, 240), QLatin1Char('M'),
         U("son enregistrement total « 09 » annonce 4 enregistrements alors que le fichier en contient 3.")},
        {"no total record", numerotes({entete, a, b}), QLatin1Char('M'),
         U("il n'a pas d'enregistrement total « 09 » ; il est peut-être incomplet.")},
        {"a detail after the total", numerotes({entete, a, total("000000123456"), b}), QLatin1Char('M'),
         U("son enregistrement total « 09 » est le 3e enregistrement sur 4 ; il doit être le dernier.")},
        {"two files in one", numerotes({entete, a, total("000000123456")}) + numerotes({entete, b, total("000000000050")}),
         QLatin1Char('M'), U("son enregistrement total « 09 » est le 3e enregistrement sur 6 ; il doit être le dernier.")},
        {"records not numbered", entete + a + b + total("000000123506"), QLatin1Char('M'),
         U("le numéro d'ordre « %1 » de son enregistrement total « 09 » n'est pas un nombre.").arg(QString(6, QLatin1Char(' ')))},
        {"a total that is no number", numerotes({entete, a, b, total("")}), QLatin1Char('M'),
         U("le montant « %1 » de son enregistrement total « 09 » n'est pas un nombre.").arg(QString(12, QLatin1Char(' ')))},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir d;
        const QString chemin = d.filePath(QStringLiteral("0750002B.BDF"));
        ecrire(chemin, c.fichier);
        try {
            const TPaiementsLus l = LireDossierPaiements(d.path(), c.zone);
            EXPECT_TRUE(c.attendu.isEmpty()) << "read " << l.Nombre() << " payments";
        } catch (const EFichierPaiements& e) {
            EXPECT_EQ(e.message.toStdString(), (U("Le fichier %1 est refusé : ").arg(chemin) + c.attendu).toStdString());
        }
    }
}

namespace {

// A SEPA file whose group header carries `entete` (its count and sum) and whose payment block carries
// `bloc` before its transfers.
QByteArray sepaAnnonce(const QByteArray& transactions, const QByteArray& entete, const QByteArray& bloc = QByteArray(),
                       const QByteArray& avant = QByteArray(), const QByteArray& apres = QByteArray()) {
    return avant + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">"
                   "<CstmrCdtTrfInitn><GrpHdr><MsgId>APPLI-2018-000042</MsgId><CreDtTm>2018-03-05T14:07:09</CreDtTm>" +
           entete + "<InitgPty><Nm>0750002B-COLLEGE VOLTAIRE</Nm></InitgPty></GrpHdr><PmtInf><PmtInfId>X</PmtInfId>" + bloc +
           transactions + "</PmtInf>" + apres + "</CstmrCdtTrfInitn></Document>\n";
}

// The file of these transfers, its header counting them.
QByteArray sepa(const QByteArray& transactions, const QByteArray& avant = QByteArray(), const QByteArray& apres = QByteArray()) {
    return sepaAnnonce(transactions, "<NbOfTxs>" + QByteArray::number(transactions.count("<CdtTrfTxInf>")) + "</NbOfTxs>",
                       QByteArray(), avant, apres);
}

// One transfer; each gets an EndToEndId of its own unless `bout` names one, as a sender numbers them.
QByteArray transaction(const char* nom, const char* montant = "12.5", const char* ustrd = "BOURSE",
                       const char* bout = nullptr) {
    static int numero = 0;
    const QByteArray id = bout ? QByteArray(bout) : "E" + QByteArray::number(++numero);
    QByteArray t = QByteArray("<CdtTrfTxInf><PmtId><EndToEndId>") + id +
                   "</EndToEndId></PmtId><Amt><InstdAmt Ccy=\"EUR\">" + montant +
                   "</InstdAmt></Amt><CdtrAgt><FinInstnId><BIC>BNPAFRPP</BIC></FinInstnId></CdtrAgt><Cdtr><Nm>" + nom +
                   "</Nm></Cdtr><CdtrAcct><Id><IBAN>FR7630006000011234567890189</IBAN></Id></CdtrAcct>";
    if (ustrd) t += QByteArray("<RmtInf><Ustrd>") + ustrd + "</Ustrd></RmtInf>";
    return t + "</CdtTrfTxInf>";
}

QString lireXML(const QByteArray& octets, TPaiementsLus* sortie = nullptr) {
    QTemporaryDir d;
    const QString f = d.filePath(QStringLiteral("virements.xml"));
    QFile w(f);
    if (!w.open(QIODevice::WriteOnly)) return QStringLiteral("?");
    w.write(octets);
    w.close();
    try {
        const TPaiementsLus l = LireFichierXML(f);
        if (sortie) *sortie = l;
        QStringList p;
        for (qsizetype i = 0; i < l.Nombre(); ++i) p << l.noms[i] + QLatin1Char('/') + l.montants[i] + QLatin1Char('/') + l.reference1[i] + QLatin1Char('/') + l.reference2[i];
        return l.etablissementId + QLatin1Char(' ') + l.total.toString(2) + QLatin1Char(' ') + p.join(QLatin1Char(';'));
    } catch (const EFichierPaiements& e) {
        return QString(e.message).replace(f, QStringLiteral("<f>"));
    }
}

}  // namespace

TEST(FichiersPaiements, SepaFileRules) {
    const QByteArray n45(45, 'N'), n71(71, 'N');
    const QByteArray ustrd = QByteArray("PREMIERE REFERENCE").leftJustified(30, ' ') + "-" + QByteArray("SECONDE").leftJustified(30, ' ') + "-FIN";
    struct Cas {
        QByteArray fichier;
        const char* attendu;
    } cas[] = {
        {sepa(transaction("DUPONT") + transaction("MARTIN", "0.4", nullptr)), "0750002B 12.90 DUPONT/12.5/BOURSE/;MARTIN/0.4//"},
        {sepa(transaction(n45.constData(), "3", ustrd.constData())),
         "0750002B 3.00 NNNNNNNNNNNNNNNNNNNNNNNNNNNNNN/3/PREMIERE REFERENCE            /SECONDE                       "},
        {sepa(transaction(n71.constData())), "Ce fichier n'a pas la structure attendue."},
        {sepa(transaction("DUPONT", "12.505")), "Ce fichier n'a pas la structure attendue."},
        {sepa(transaction("A")) .replace("<BIC>BNPAFRPP</BIC>", "<BIC>bnpafrpp</BIC>"), "Ce fichier n'a pas la structure attendue."},
        {sepa(transaction("A")).replace("<Cdtr><Nm>A</Nm></Cdtr>", ""), "Ce fichier n'a pas la structure attendue."},
        // A second payment block is refused, never left unread.
        {sepa(transaction("PREMIER"), QByteArray(), "<PmtInf>" + transaction("SECOND") + "</PmtInf>"),
         "Le fichier <f> est refusé : il contient 2 blocs de paiement (PmtInf) ; un fichier de virements n'en porte qu'un."},
        {sepa(QByteArray()), "0750002B 0.00 "},
        {sepa(transaction("A")).replace("<CstmrCdtTrfInitn>", "<Autre>").replace("</CstmrCdtTrfInitn>", "</Autre>"),
         "Il ne s'agit pas d'un fichier de virements SEPA."},
        {sepa(transaction("&e;")).replace("<Document", "<!DOCTYPE Document [<!ENTITY e \"ENTITE\">]>\n<Document"),
         "Ce fichier n'a pas la structure attendue."},
        {"<Document><CstmrCdtTrfInitn>", "Impossible de récupérer les paiements."},
    };
    for (const auto& c : cas) EXPECT_EQ(lireXML(c.fichier), U(c.attendu)) << c.fichier.left(400).toStdString();
}

// The count and sums a SEPA file announces, in its group header and in its payment block, against its
// transfers, compared exactly: a difference refuses the file naming where the figure stands and both
// figures; read before, the transfers were taken whatever the file announced.
TEST(FichiersPaiements, SepaAnnouncedFiguresAgainstTheTransfers) {
    const auto m = [](const char* v) { return qor::formatAmount(*qor::Currency::parseDecimal(QString::fromLatin1(v)), 2); };
    const QByteArray deux = transaction("DUPONT") + transaction("MARTIN", "0.4");
    const QString refus = U("Le fichier <f> est refusé : ");
    struct Cas {
        const char* nom;
        QByteArray fichier;
        QString attendu;
    } cas[] = {
        {"figures that agree, the sum written otherwise", sepaAnnonce(deux, "<NbOfTxs>2</NbOfTxs><CtrlSum>12.90</CtrlSum>",
                                                                      "<NbOfTxs>2</NbOfTxs><CtrlSum>12.9</CtrlSum>"),
         "0750002B 12.90 DUPONT/12.5/BOURSE/;MARTIN/0.4/BOURSE/"},
        {"tenths that a binary number would not add up",
         sepaAnnonce(transaction("A", "0.1") + transaction("B", "0.2"), "<NbOfTxs>2</NbOfTxs><CtrlSum>0.3</CtrlSum>"),
         "0750002B 0.30 A/0.1/BOURSE/;B/0.2/BOURSE/"},
        {"a transfer more announced", sepaAnnonce(deux, "<NbOfTxs>3</NbOfTxs>"),
         refus + U("son en-tête (GrpHdr) annonce 3 virements (NbOfTxs) alors que le fichier en contient 2.")},
        {"no count", sepaAnnonce(deux, "<CtrlSum>12.9</CtrlSum>"),
         refus + U("son en-tête (GrpHdr) ne donne pas le nombre de ses virements (NbOfTxs).")},
        {"a sum one cent over", sepaAnnonce(deux, "<NbOfTxs>2</NbOfTxs><CtrlSum>12.91</CtrlSum>"),
         refus + U("son en-tête (GrpHdr) porte un total (CtrlSum) de %1 alors que ses 2 virements (InstdAmt) totalisent %2.")
                     .arg(m("12.91"), m("12.9"))},
        {"the block's own count", sepaAnnonce(deux, "<NbOfTxs>2</NbOfTxs>", "<NbOfTxs>1</NbOfTxs>"),
         refus + U("son bloc de paiement (PmtInf X) annonce 1 virements (NbOfTxs) alors que le fichier en contient 2.")},
        {"the block's own sum", sepaAnnonce(deux, "<NbOfTxs>2</NbOfTxs><CtrlSum>12.9</CtrlSum>", "<CtrlSum>12.5</CtrlSum>"),
         refus + U("son bloc de paiement (PmtInf X) porte un total (CtrlSum) de %1 alors que ses 2 virements (InstdAmt) "
                   "totalisent %2.")
                     .arg(m("12.5"), m("12.9"))},
        {"a count that is no number", sepaAnnonce(deux, "<NbOfTxs>2.0</NbOfTxs>"), U("Ce fichier n'a pas la structure attendue.")},
        {"a sum that is no amount", sepaAnnonce(deux, "<NbOfTxs>2</NbOfTxs><CtrlSum>12,9</CtrlSum>"),
         U("Ce fichier n'a pas la structure attendue.")},
    };
    for (const auto& c : cas) EXPECT_EQ(lireXML(c.fichier).toStdString(), c.attendu.toStdString()) << c.nom;
}

// A transfer a file gives twice would be paid twice: a 240-character file's transfer is named by its
// payee, bank identifier and references, a SEPA file's by its EndToEndId ("NOTPROVIDED" names none).
// The refusal names the file, the transfer and both ranks; a payee paid twice for two references is
// two transfers.
TEST(FichiersPaiements, ATransferGivenTwiceIsRefused) {
    const QByteArray entete = enregistrement("01", "  ", {});
    const QByteArray a = detail("20", "000000001000"), b = detail("20", "000000000500", "REF B");
    struct Cas {
        const char* nom;
        QByteArray fichier;
        QString attendu;  // after "Le fichier <path> est refusé : "; empty: read
    } cas240[] = {
        {"one payee, two references", numerotes({entete, a, b, total("000000001500")}), {}},
        {"a transfer given twice", numerotes({entete, a, b, detail("20", "000000000700"), total("000000002200")}),
         U("il donne deux fois le virement à DUPONT JEAN (RIB 30001007941234567890A%1, références « REF A » et « SECOND »), "
           "virements 1 et 3.")
             .arg(PaiementsType::CleRIB(QStringLiteral("30001"), QStringLiteral("00794"), QStringLiteral("1234567890A")))},
    };
    for (const auto& c : cas240) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir d;
        const QString chemin = d.filePath(QStringLiteral("0750002B.BDF"));
        ecrire(chemin, c.fichier);
        try {
            const TPaiementsLus l = LireDossierPaiements(d.path(), QLatin1Char('M'));
            EXPECT_TRUE(c.attendu.isEmpty()) << "read " << l.Nombre() << " payments";
        } catch (const EFichierPaiements& e) {
            EXPECT_EQ(e.message.toStdString(), (U("Le fichier %1 est refusé : ").arg(chemin) + c.attendu).toStdString());
        }
    }
    const Cas casSepa[] = {
        {"identifiers of their own", sepa(transaction("DUPONT", "1", "A", "V-1") + transaction("DUPONT", "1", "A", "V-2")),
         U("0750002B 2.00 DUPONT/1/A/;DUPONT/1/A/")},
        {"no identifier given, twice",
         sepa(transaction("DUPONT", "1", "A", "NOTPROVIDED") + transaction("MARTIN", "2", "B", "NOTPROVIDED")),
         U("0750002B 3.00 DUPONT/1/A/;MARTIN/2/B/")},
        {"one identifier twice",
         sepa(transaction("DUPONT", "1", "A", "V-1") + transaction("MARTIN", "2", "B", "V-2") +
              transaction("DURAND", "3", "C", "V-1")),
         U("Le fichier <f> est refusé : il donne deux fois l'identifiant de virement (EndToEndId) « V-1 », virements 1 "
           "et 3.")},
        {"an identifier past its 35 characters", sepa(transaction("DUPONT", "1", "A", QByteArray(36, 'V').constData())),
         U("Ce fichier n'a pas la structure attendue.")},
    };
    for (const auto& c : casSepa) EXPECT_EQ(lireXML(c.fichier).toStdString(), c.attendu.toStdString()) << c.nom;
}

TEST(FichiersPaiements, OversizeSepaFileIsRefusedUnread) {
    QByteArray f = sepa(transaction("A"));
    f.append(QByteArray(kTailleMaxXML, ' '));
    EXPECT_TRUE(lireXML(f).startsWith(U("Le fichier est trop volumineux"))) << lireXML(f).toStdString();
}

TEST(FichiersPaiements, MarkerIsTheLastChildOfTheGroupHeader) {
    QTemporaryDir d;
    const QString f = d.filePath(QStringLiteral("v.xml"));
    ecrire(f, sepa(transaction("DUPONT")));
    EXPECT_FALSE(LireFichierXML(f).marque);
    ASSERT_TRUE(MarquerFichierXML(f));
    const TPaiementsLus l = LireFichierXML(f);
    EXPECT_TRUE(l.marque);
    EXPECT_EQ(l.Nombre(), 1);
    QFile r(f);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QByteArray marque = r.readAll();
    EXPECT_TRUE(marque.contains("</InitgPty><Already>O</Already></GrpHdr>")) << marque.toStdString();
    ASSERT_TRUE(MarquerFichierXML(f));
    r.seek(0);
    EXPECT_EQ(QFile(f).size(), marque.size()) << "a marked file is not marked twice";
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files).size(), 1) << "no copy left beside it";
    EXPECT_FALSE(MarquerFichierXML(d.filePath(QStringLiteral("absent.xml"))));
}

// A disk with room for the received file but none for its marked copy: marking fails and says so, the
// file keeps its bytes (never emptied) and nothing is left beside it; the same for a folder's marker.
TEST(FichiersPaiements, MarkersOnAFullDiskLeaveTheFileAsItWas) {
    qor::file::testing::FullDisk disque(4096);
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    const QString f = disque.filePath(QStringLiteral("v.xml"));
    const QByteArray octets = sepa(transaction("DUPONT"));
    ecrire(f, octets);
    ASSERT_EQ(QFile(f).size(), octets.size()) << "the disk took the received file";
    EXPECT_FALSE(MarquerFichierXML(f));
    QFile r(f);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), octets);
    EXPECT_FALSE(LireFichierXML(f).marque);
    EXPECT_FALSE(MarquerDossier(disque.path()));
    EXPECT_EQ(disque.leftFiles(), QStringList{QStringLiteral("v.xml")});
}

// The demonstration files of an outside application read as they are shipped.
TEST(FichiersPaiements, DemonstrationFilesRead) {
    const QString racine = qEnvironmentVariable("QOR_SOURCE_DIR") + QStringLiteral("/db/demo/files/paiements_externes");
    const TPaiementsLus disquette = LireDossierPaiements(racine + QStringLiteral("/disquette"), QLatin1Char('M'));
    EXPECT_EQ(disquette.etablissementId, "0750002B");
    EXPECT_EQ(disquette.Nombre(), 3);
    EXPECT_EQ(disquette.noms.value(0).trimmed(), QString::fromUtf8("Société Gérard & Fils"));
    EXPECT_EQ(disquette.total.toString(0), "262550");
    const TPaiementsLus sepa = LireFichierXML(racine + QStringLiteral("/virements_0750003C.xml"));
    EXPECT_EQ(sepa.etablissementId, "0750003C");
    EXPECT_EQ(sepa.Nombre(), 2);
    EXPECT_EQ(sepa.total.toString(2), "1325.40");
    EXPECT_FALSE(sepa.marque);
}
