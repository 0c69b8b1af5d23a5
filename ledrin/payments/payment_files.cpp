/*
 * Reads an outside application's payment file, either a folder's 240-character records or a SEPA
 * message, into one TPaiementsLus whose parallel lists hold one entry per transfer, and can mark
 * the file as received afterwards. Both readers hash the raw bytes, check the transfers while
 * summing their amounts, hold the count and sum against the figures the file announces, and last
 * look for a transfer given twice. The first failed check ends the read: refuser throws
 * EFichierPaiements, and the shared kit's exceptions are turned into it. The two marking functions
 * are separate calls and report failure with false.
 */
#include "ledrin/payments/payment_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <pugixml.hpp>

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/transfers.h"
#include "ledrin/payments/sepa_values.h"
#include "platform/file/whole_file.h"
#include "platform/text/codepage.h"

namespace qor::ledrin::payments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

[[noreturn]] void refuser(const QString& message) { throw EFichierPaiements{message}; }

// Turns an account with letters into digits: a letter takes the rank of its group, so A and J give
// 1, B, K and S give 2, and Z gives 9. Characters of no group, such as blanks or hyphens, are
// dropped, and the rest is padded on the left to eleven digits: "12-AB" becomes 00000001212. A
// longer account is not cut.
QString chiffresCompte(const QString& compte) {
    static const char* const groupes[] = {"AJ", "BKS", "CLT", "DMU", "ENV", "FOW", "GPX", "HQY", "IRZ"};
    QString r;
    for (const QChar c : compte.toUpper()) {
        if (c.isDigit() && c.unicode() < 128) {
            r += c;
            continue;
        }
        for (int g = 0; g < 9; ++g)
            if (QByteArray(groupes[g]).contains(static_cast<char>(c.unicode() < 128 ? c.unicode() : 0))) r += QChar(u'1' + g);
    }
    return r.rightJustified(11, QLatin1Char('0'));
}

bool chiffres(const QString& t) {
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString texte(const pugi::xml_node& n) { return QString::fromUtf8(n.text().get()); }

// The path is filled in before any other text is appended, and callers use arg on their own part
// alone, so a "%1" in a file name is not taken for a place marker.
QString refus(const QString& fichier) { return L("Le fichier %1 est refusé : ").arg(fichier); }

// A total a file carries against what its records sum, compared exactly; the figures as the user
// reads amounts.
void comparerTotal(Currency porte, Currency somme, int decimales,
                   const std::function<QString(const QString&, const QString&)>& message) {
    try {
        ComparerTotalRecu(porte, somme, decimales, message);
    } catch (const ETransfertInvalide& e) {
        refuser(e.Message());
    }
}

// Each transfer of a file once by its key: the kit's rule, its refusal told as this reader's.
void controlerClesUniques(const QString& fichier, const QStringList& cles) {
    try {
        ControlerClesUniques(cles, [&](const QString& cle, int premiere, int seconde) {
            return refus(fichier) + L("il donne deux fois %1, virements %2 et %3.").arg(cle).arg(premiere).arg(seconde);
        });
    } catch (const ETransfertInvalide& e) {
        refuser(e.Message());
    }
}

// The total record of a 240-character file against the file: the last record, numbered as the count
// of the records, its amount the sum of the details' (in cents, in whole units in zone "T").
void controlerTotal240(const TPaiementsLus& lus, int enregistrements, int rangTotal, bool apresTotal,
                       const QString& numero, const QString& montant, QChar zone) {
    const QString debut = refus(lus.fichier);
    // A rank of zero means no "09" record was met. Once this test and the next have passed, the
    // total record is the last one, so its rank is also the count of records in the file.
    if (rangTotal == 0) refuser(debut + L("il n'a pas d'enregistrement total « 09 » ; il est peut-être incomplet."));
    if (apresTotal)
        refuser(debut + L("son enregistrement total « 09 » est le %1e enregistrement sur %2 ; il doit être le dernier.")
                            .arg(rangTotal)
                            .arg(enregistrements));
    if (!chiffres(numero))
        refuser(debut + L("le numéro d'ordre « %1 » de son enregistrement total « 09 » n'est pas un nombre.").arg(numero));
    if (numero.toLongLong() != rangTotal)
        refuser(debut + L("son enregistrement total « 09 » annonce %1 enregistrements alors que le fichier en contient %2.")
                            .arg(numero.toLongLong())
                            .arg(rangTotal));
    const QString m = montant.trimmed();
    if (!chiffres(m))
        refuser(debut + L("le montant « %1 » de son enregistrement total « 09 » n'est pas un nombre.").arg(montant));
    // Amounts are held as whole figures of the smallest unit: 12345 stands for 123.45, or for
    // 12345 in zone "T". Both figures go through the same conversion before they are compared and
    // shown.
    const bool unites = zone == QLatin1Char('T');
    const auto figure = [unites](Currency v) { return unites ? v : v.dividedBy(100); };
    comparerTotal(figure(Currency::fromUnits(m.toLongLong())), figure(lus.total), unites ? 0 : 2,
                  [&](const QString& porte, const QString& somme) {
                      return debut + L("son enregistrement total « 09 » porte un montant de %1 alors que ses %2 "
                                       "virements (enregistrements « 04 ») totalisent %3.")
                                         .arg(porte, QString::number(lus.Nombre()), somme);
                  });
}

}  // namespace

QByteArray Empreinte(const QByteArray& octets) {
    return QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex();
}

// The key makes the whole number divisible by 97: with two zeros in its place, the remainder is
// taken from 97. Bank and branch all zeros and account 1 give 100, remainder 3, key 94. The result
// runs from 01 to 97, never 00, and a blank account counts as eleven zeros.
QString PaiementsType::CleRIB(const QString& banque, const QString& guichet, const QString& compte) {
    const QString c = chiffresCompte(compte);
    if (!chiffres(banque + guichet) || !chiffres(c)) return QString();
    return QString::number(97 - Modulo97(banque + guichet + c + QStringLiteral("00"))).rightJustified(2, QLatin1Char('0'));
}

// Positions are counted from 1, hence the minus one in champ. The twenty-one characters from 78
// are bank, branch and account, and the computed key makes them the twenty-three of a full RIB;
// when CleRIB gives an empty text, rib stays at twenty-one.
PaiementsType::PaiementsType(const QString& e, QChar zone) {
    const auto champ = [&e](int debut, int largeur) { return e.mid(debut - 1, largeur); };
    code = champ(1, 2);
    operation = champ(9, 2);
    rib = champ(78, 21);
    if (zone == QLatin1Char('M') || zone == QLatin1Char('D') || zone == QLatin1Char('T'))
        rib += CleRIB(champ(78, 5), champ(83, 5), champ(88, 11));
    nom = champ(99, 24);
    domiciliation = champ(129, 24);
    // A blank at 153 is skipped and the reference read from 154; both ways it ends at 184, just
    // before the second reference.
    reference1 = champ(153, 1) == QLatin1String(" ") ? champ(154, 31) : champ(153, 32);
    reference2 = champ(185, 32);
    montant = champ(229, 12);
}

TPaiementsLus LireDossierPaiements(const QString& dossierSaisi, QChar zone) {
    const QString dossier = dossierSaisi.trimmed();
    if (dossier.isEmpty()) refuser(L("Veuillez renseigner le dossier de transfert."));
    const QDir d(dossier);
    const QString pasDesPaiements = L("Le fichier à réceptionner en ") + dossier + L(" ne correspond pas à des paiements.");
    if (!d.exists()) refuser(pasDesPaiements);
    TPaiementsLus lus;
    QString nomFichier;
    // Hidden and system files are listed too, so a marker or a second payment file with those
    // attributes is still seen. Names are compared in capitals, whereas the path is built from the
    // name as it stands on disk.
    for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString nom = f.fileName().toUpper();
        if (nom == QLatin1String(kMarqueurDisquette)) {
            lus.marque = true;
        } else if (nom.endsWith(QLatin1String(".BDF")) || nom.endsWith(QLatin1String(".QOR")) ||
                   nom.endsWith(QLatin1String(".TXT"))) {
            if (!nomFichier.isEmpty()) refuser(L("La disquette contient plus d'un fichier à réceptionner."));
            nomFichier = f.fileName();
            lus.typeFichier = nom.right(3);
            lus.etablissementId = nom.left(8);
        }
    }
    if (nomFichier.isEmpty()) refuser(pasDesPaiements);
    lus.fichier = d.filePath(nomFichier);
    QFile f(lus.fichier);
    if (!f.open(QIODevice::ReadOnly)) refuser(L("Impossible d'ouvrir le fichier des paiements externes."));
    // A bound of its own: a 240-character file of a million transfers stays far below it.
    if (f.size() > 256LL * 1024 * 1024) refuser(L("Impossible de récupérer les paiements."));
    // The fingerprint covers the bytes as read, before any decoding, so a file with the same
    // content under another name has the same one.
    const QByteArray octets = f.readAll();
    lus.empreinte = Empreinte(octets);
    // The total record closes the file: its sequence number counts the records up to it, its amount
    // sums the details.
    int rang = 0, rangTotal = 0;
    bool apresTotal = false;
    QString numeroTotal, montantTotal;
    // A last block shorter than a record is not a record.
    for (qsizetype i = 0; i + 240 <= octets.size(); i += 240) {
        const QString e = decodeCodePage(octets.mid(i, 240), "CP1252");
        const PaiementsType p(e, zone);
        ++rang;
        // Must come before rangTotal is set, or the total record would count as coming after
        // itself. With "09" as record 10 of 12, it turns true at record 11; a second "09" also
        // counts as a record after the total.
        apresTotal = apresTotal || rangTotal > 0;
        if (p.code == QLatin1String("09") && rangTotal == 0) {
            rangTotal = rang;
            numeroTotal = e.mid(2, 6);
            montantTotal = p.montant;
        }
        // Records of other codes raise the rank, which the total record counts, but give no
        // payment.
        if (p.code != QLatin1String("04")) continue;
        const QString m = p.montant.trimmed();
        if (!chiffres(m)) refuser(L("Impossible de récupérer les paiements."));
        lus.reference1 << p.reference1;
        lus.reference2 << p.reference2;
        lus.montants << m;
        lus.noms << p.nom;
        lus.ribs << p.rib;
        lus.domiciliations << p.domiciliation;
        // Fields this format lacks are filled with empty texts, so index i means the same transfer
        // in every list.
        lus.ibans << QString();
        lus.bics << QString();
        lus.total += Currency::fromUnits(m.toLongLong());
        lus.codeOperation = p.operation;
    }
    if (lus.montants.isEmpty()) refuser(L("Aucun enregistrement lu.\rLe fichier est peut-être corrompu."));
    if (lus.typeFichier == QLatin1String("BDF") && lus.codeOperation.trimmed() != QLatin1String("20"))
        refuser(pasDesPaiements);
    controlerTotal240(lus, rang, rangTotal, apresTotal, numeroTotal, montantTotal, zone);
    // A transfer given twice (same payee, account and references) would be paid twice.
    QStringList cles;
    // The text serves both as the key compared and as the words of the refusal. The amount is left
    // out of it, so two transfers alike in all the rest count as the same even for different
    // amounts.
    for (qsizetype i = 0; i < lus.Nombre(); ++i)
        cles << L("le virement à %1 (RIB %2, références « %3 » et « %4 »)")
                    .arg(lus.noms[i].trimmed(), lus.ribs[i].trimmed(), lus.reference1[i].trimmed(),
                         lus.reference2[i].trimmed());
    controlerClesUniques(lus.fichier, cles);
    return lus;
}

namespace {

// The document of a SEPA file: bounded, no DOCTYPE (so no entity of its own can be declared).
pugi::xml_document chargerXML(const QString& fichier, QByteArray& octets) {
    // Shared by the reader and the marking. octets receives the bytes as they are on disk, which
    // load_buffer leaves alone because it parses a copy of its own.
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly)) refuser(L("Ce fichier n'a pas la structure attendue."));
    if (f.size() > kTailleMaxXML)
        refuser(L("Le fichier est trop volumineux pour un fichier de virements (plus de %1 Mo).")
                    .arg(kTailleMaxXML / (1024 * 1024)));
    // One byte past the bound is asked for, so a file that grew after the size test is still
    // caught.
    octets = f.read(kTailleMaxXML + 1);
    if (octets.size() > kTailleMaxXML) refuser(L("Le fichier est trop volumineux pour un fichier de virements."));
    pugi::xml_document doc;
    // pugixml skips a DOCTYPE silently unless parse_doctype is given; with it the DOCTYPE becomes
    // a node that the loop below can find and refuse.
    const auto r = doc.load_buffer(octets.constData(), static_cast<size_t>(octets.size()),
                                   pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
    if (!r) refuser(L("Impossible de récupérer les paiements."));
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype) refuser(L("Ce fichier n'a pas la structure attendue."));
    return doc;
}

}  // namespace

TPaiementsLus LireFichierXML(const QString& saisi) {
    const QString fichier = saisi.trimmed();
    if (fichier.isEmpty()) refuser(L("Veuillez renseigner le fichier à transférer."));
    QByteArray octets;
    const pugi::xml_document doc = chargerXML(fichier, octets);
    // Names are matched as written, without regard to namespaces, so a prefixed element is not
    // found. A missing element gives a null node, on which further child calls and texte give
    // empty results, so chains need no test at each step.
    const pugi::xml_node init = doc.document_element().child("CstmrCdtTrfInitn");
    if (!init) refuser(L("Il ne s'agit pas d'un fichier de virements SEPA."));
    TPaiementsLus lus;
    lus.fichier = fichier;
    lus.typeFichier = QStringLiteral("XML");
    lus.empreinte = Empreinte(octets);
    const pugi::xml_node grp = init.child("GrpHdr");
    lus.etablissementId = texte(grp.child("InitgPty").child("Nm")).left(8);
    lus.msgId = texte(grp.child("MsgId")).left(35);
    lus.marque = static_cast<bool>(grp.child("Already"));
    // One payment block, as the settlement's own writer makes: a later block is never dropped unread.
    int blocs = 0;
    for (pugi::xml_node b = init.child("PmtInf"); b; b = b.next_sibling("PmtInf")) ++blocs;
    if (blocs > 1)
        refuser(refus(fichier) + L("il contient %1 blocs de paiement (PmtInf) ; un fichier de virements n'en porte "
                                   "qu'un.").arg(blocs));
    const pugi::xml_node pmt = init.child("PmtInf");
    // The group header's and the block's own count and sum, read as the message's values.
    struct Annonce {
        std::optional<qint64> nombre;
        std::optional<Currency> somme;
    };
    // An absent figure stays empty, which is not the same as an announced zero: the first is not
    // compared, the second is.
    const auto annonce = [](const pugi::xml_node& n, const QString& tag) {
        Annonce a;
        if (const pugi::xml_node nb = n.child("NbOfTxs"))
            a.nombre = ValideMaxNumericText(texte(nb), 15, tag + QStringLiteral("NbOfTxs")).toLongLong();
        if (const pugi::xml_node cs = n.child("CtrlSum"))
            a.somme = Currency::parseDecimal(ValideDecimalNumber(texte(cs), tag + QStringLiteral("CtrlSum")));
        return a;
    };
    Annonce entete, bloc;
    QStringList bouts;  // each transfer's EndToEndId, the key that names it
    try {
        entete = annonce(grp, QString());
        bloc = annonce(pmt, QStringLiteral("PmtInf>"));
        for (pugi::xml_node tx = pmt.child("CdtTrfTxInf"); tx; tx = tx.next_sibling("CdtTrfTxInf")) {
            const pugi::xml_node montant = tx.child("Amt").child("InstdAmt");
            const pugi::xml_node iban = tx.child("CdtrAcct").child("Id").child("IBAN");
            const pugi::xml_node nom = tx.child("Cdtr").child("Nm");
            if (!montant || !iban || !nom) throw EQorError(L("Ce fichier n'a pas la structure attendue."));
            const QString m = ValideCurrencyAndAmount(texte(montant), QStringLiteral("InstdAmt"));
            const pugi::xml_node bic = tx.child("CdtrAgt").child("FinInstnId").child("BIC");
            const QString b = bic ? ValideBICIdentifier(texte(bic), QStringLiteral("CdtrAgt>FinInstnId>BIC")) : QString();
            const QString i = ValideIBANIdentifier(texte(iban), QStringLiteral("CdtrAcct>Id>IBAN"));
            const QString n = ValideMaxText(texte(nom), 70, QStringLiteral("Cdtr>Nm")).left(30);
            const pugi::xml_node ustrd = tx.child("RmtInf").child("Ustrd");
            const QString u = ustrd ? ValideMaxText(texte(ustrd), 140, QStringLiteral("RmtInf>Ustrd")) : QString();
            // "NOTPROVIDED" is the message's own word for a transfer its sender gave no identifier.
            const pugi::xml_node idBout = tx.child("PmtId").child("EndToEndId");
            const QString bout = idBout ? ValideMaxText(texte(idBout), 35, QStringLiteral("PmtId>EndToEndId")).trimmed() : QString();
            // Absent, blank and NOTPROVIDED identifiers all give an empty entry, so the list keeps
            // one per transfer and its positions match the transfers' ranks.
            bouts << (bout.isEmpty() || bout == QLatin1String("NOTPROVIDED")
                          ? QString()
                          : L("l'identifiant de virement (EndToEndId) « %1 »").arg(bout));
            lus.montants << m;
            lus.ibans << i;
            lus.bics << b;
            lus.noms << n;
            lus.reference1 << u.left(30);
            lus.reference2 << u.mid(31, 30);
            lus.ribs << QString();
            lus.domiciliations << QString();
            lus.total += *Currency::parseDecimal(m);
        }
    } catch (const EQorError&) {
        refuser(L("Ce fichier n'a pas la structure attendue."));
    }
    // The figures the message announces against its transfers: the group header's count always (the
    // message requires it), its sum and the block's own when they are there.
    const QString debut = refus(fichier);
    const QString idBloc = texte(pmt.child("PmtInfId")).trimmed();
    const QString identifiantBloc = idBloc.isEmpty() ? QString() : QLatin1Char(' ') + idBloc;
    if (!entete.nombre)
        refuser(debut + L("son en-tête (GrpHdr) ne donne pas le nombre de ses virements (NbOfTxs)."));
    // Holds references to entete and bloc, so both must outlive it. A file without a block leaves
    // bloc empty, and its figures are not compared.
    const struct {
        const Annonce& a;
        QString ou;
    } annonces[] = {{entete, L("son en-tête (GrpHdr)")},
                    {bloc, L("son bloc de paiement (PmtInf%1)").arg(identifiantBloc)}};
    for (const auto& [a, ou] : annonces) {
        if (a.nombre && *a.nombre != lus.Nombre())
            refuser(debut + L("%1 annonce %2 virements (NbOfTxs) alors que le fichier en contient %3.")
                                .arg(ou, QString::number(*a.nombre), QString::number(lus.Nombre())));
        if (a.somme)
            comparerTotal(*a.somme, lus.total, 2, [&](const QString& porte, const QString& somme) {
                return debut + L("%1 porte un total (CtrlSum) de %2 alors que ses %3 virements (InstdAmt) totalisent %4.")
                                   .arg(ou, porte, QString::number(lus.Nombre()), somme);
            });
    }
    controlerClesUniques(fichier, bouts);
    return lus;
}

bool MarquerFichierXML(const QString& fichier) {
    try {
        QByteArray octets;
        pugi::xml_document doc = chargerXML(fichier, octets);
        pugi::xml_node grp = doc.document_element().child("CstmrCdtTrfInitn").child("GrpHdr");
        if (!grp) return false;
        // Marking a file twice adds no second element. Adding it changes the bytes, so the marked
        // copy no longer has the fingerprint LireFichierXML computed; a later read recognises it
        // by lus.marque.
        if (!grp.child("Already")) grp.append_child("Already").text().set("O");
        struct Ecrivain : pugi::xml_writer {
            QByteArray o;
            void write(const void* data, size_t size) override { o.append(static_cast<const char*>(data), static_cast<qsizetype>(size)); }
        } w;
        // The parse kept no XML declaration, so save writes a new one, and the text goes out in
        // UTF-8 whatever encoding it came in.
        doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
        // The marked copy is written whole beside the file, then renamed over it: a disk that cannot
        // take it leaves the received file as it was, never emptied.
        file::WriteWholeFile(fichier, {w.o});
        return true;
    } catch (const EFichierPaiements&) {
        return false;
    } catch (const file::FileWriteError&) {
        return false;
    }
}

bool MarquerDossier(const QString& dossier) {
    try {
        file::WriteWholeFile(QDir(dossier).filePath(QLatin1String(kMarqueurDisquette)), {QByteArrayView(" \r\n")});
        return true;
    } catch (const file::FileWriteError&) {
        return false;
    }
}

}  // namespace qor::ledrin::payments
