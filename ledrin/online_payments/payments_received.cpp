/*
 * Fetches online payments from a remote service, checks them and records them as receipts against
 * receivables. ReceptionXML downloads the document and hands it to Charger, which validates it and
 * fills encaissements_, the list shared by the later steps. ControlerCreances then links each
 * payment to its receivable, and EnregistrerEncaissements relies on those links when it writes, so
 * it must run after. Recording happens in one transaction and skips payment numbers already
 * stored. The order Charger gives the list matters for that skip.
 */
#include "ledrin/online_payments/payments_received.h"

#include <map>

#include <pugixml.hpp>

#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/program_description.h"
#include "framework/transaction_guard.h"
#include "ledrin/online_payments/receivables_sent.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::online_payments {

namespace {

const QString kTagReception = QStringLiteral("TdmAssistRecepEncTP.ReceptionXML");

// The position gives the character: entry i is code point 161 + i, so "iexcl" at 0 is 161 and
// "yuml" at 94 is 255. Removing, adding or moving a name shifts the characters after it.
const char* const kLatin1[] = {
    "iexcl", "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",   "laquo",
    "not",   "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",
    "middot", "cedil", "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute",
    "Acirc", "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc", "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",
    "atilde", "auml",  "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute",
    "icirc", "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash",
    "ugrave", "uacute", "ucirc", "uuml",   "yacute", "thorn",  "yuml"};

// Names outside the Latin-1 run, with their code points. A few are simplified on purpose of the
// table: "rsquo" gives a plain apostrophe, "ndash" a hyphen and "nbsp" an ordinary space.
const std::pair<const char*, char32_t> kSpeciaux[] = {
    {"amp", 38},      {"lt", 60},       {"gt", 62},       {"quot", 34},     {"apos", 39},     {"rsquo", 39},
    {"ndash", 45},    {"trade", 8482},  {"nbsp", 32},     {"OElig", 338},   {"oelig", 339},   {"Scaron", 352},
    {"scaron", 353},  {"Yuml", 376},    {"circ", 710},    {"tilde", 732},   {"ensp", 8194},   {"emsp", 8195},
    {"thinsp", 8201}, {"zwnj", 8204},   {"zwj", 8205},    {"lrm", 8206},    {"rlm", 8207},    {"mdash", 8212},
    {"lsquo", 8216},  {"sbquo", 8218},  {"ldquo", 8220},  {"rdquo", 8221},  {"bdquo", 8222},  {"dagger", 8224},
    {"Dagger", 8225}, {"permil", 8240}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro", 8364}};

// The code point of an entity name, or 0 when this system does not know it.
char32_t CodeEntite(const QString& nom) {
    // The bound is the number of names in kLatin1 and must change with it. The comparison respects
    // case, which separates "Eacute" from "eacute".
    for (int i = 0; i < 95; ++i)
        if (nom == QLatin1String(kLatin1[i])) return static_cast<char32_t>(161 + i);
    for (const auto& [n, c] : kSpeciaux)
        if (nom == QLatin1String(n)) return c;
    // Numeric references come in decimal or hexadecimal form: "#233" and "#xE9" both give 233. The
    // conversion must succeed as a whole, so "#12z" is unknown.
    if (nom.startsWith(QLatin1Char('#')) && nom.size() > 1) {
        bool ok = false;
        const uint code = nom.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive) ? nom.mid(2).toUInt(&ok, 16)
                                                                                     : nom.mid(1).toUInt(&ok, 10);
        // Zero, values beyond the Unicode range and the surrogate range D800 to DFFF are not
        // characters, so such a reference falls through to 0 and stays as written in the text.
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) return code;
    }
    return 0;
}

// Returns the text with its entities still encoded, since the parser is told to leave them. A
// missing element and an empty one both give an empty string, so callers that need a value must
// test it themselves.
QString Brut(const pugi::xml_node& parent, const char* nom) {
    const pugi::xml_node n = parent.child(nom);
    if (!n) return QString();
    return QString::fromUtf8(n.child_value());
}

// Applied after decoding, so a limit counts real characters and cannot cut an entity in two.
QString Coupe(const QString& s, int largeur) { return s.left(largeur); }

}  // namespace

// Works in a single pass and does not read its own output again: "&amp;eacute;" becomes the text
// "&eacute;" and not "é". Anything it can't decode is copied unchanged, so no input makes it fail.
QString DecoderContenuXML(const QString& brut) {
    QString sortie;
    for (qsizetype i = 0; i < brut.size(); ++i) {
        const QChar c = brut[i];
        if (c != QLatin1Char('&')) {
            sortie.append(c);
            continue;
        }
        const qsizetype fin = brut.indexOf(QLatin1Char(';'), i + 1);
        const QString nom = fin < 0 ? QString() : brut.mid(i + 1, fin - i - 1);
        // A lone ampersand may find a semicolon that belongs to something later. In "R&D &eacute;"
        // the first candidate name is "D &eacute"; the ampersand inside it rejects it, and the
        // real entity is decoded on its own turn. The limit of 10 is ample for the names in the
        // tables, six letters at most, and for "#x10FFFF".
        const char32_t code = nom.isEmpty() || nom.size() > 10 || nom.contains(QLatin1Char('&')) ? 0 : CodeEntite(nom);
        if (code == 0) {
            sortie.append(c);  // kept as written
            continue;
        }
        sortie.append(QString::fromUcs4(&code, 1));
        // Jumps to the semicolon; the loop's own increment then steps past it.
        i = fin;
    }
    return sortie;
}

// Certificate and key sources given by the caller are kept, and only missing ones get a default.
// The defaults are functions, so the queries run when the value is asked for and not at
// construction.
TdmAssistRecepEncTP::TdmAssistRecepEncTP(TdmMain& dm, const SessionContext& contexte, const TSynchroParams& params)
    : TdmReceptions(dm, contexte), params_(params) {
    if (!params_.certificat) params_.certificat = [] { return MainQueries::GetCertificat(); };
    if (!params_.cle) params_.cle = [] { return MainQueries::GetCleCertificat(); };
}

// Fallback school year, used when recording a receivable whose own year is empty and can't be
// derived.
int TdmAssistRecepEncTP::AnneeScolaireReception() const { return Contexte().dateTravail.year(); }

// Gives the number after which new payments are wanted. It looks at the receipts of the
// establishment and of those attached to it in SACD_SANS_PJ. When these hold no number, it takes
// the highest NUM_MAX_TP of the same establishments: with no receipt and a stored 120, the answer
// is 120. COALESCE turns an absence of rows into 0.
int TdmAssistRecepEncTP::DernierNumeroPaiement() {
    const db::NamedValues e{{QStringLiteral("E"), Contexte().etablissementId}};
    const QString etabs = QStringLiteral(
        "SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E OR ETABLISSEMENT_ID IN "
        "(SELECT SACD_ID FROM SACD_SANS_PJ WHERE ETABLISSEMENT_ID = :E)");
    const auto n = db::ScalarInteger(Main().MyConnection(),
                                     QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM ENCAISSEMENTS_TP WHERE ETAB_ID IN (") +
                                         etabs + QStringLiteral(")"),
                                     e);
    if (n != 0) return static_cast<int>(n);
    return static_cast<int>(db::ScalarInteger(
        Main().MyConnection(),
        QStringLiteral("SELECT COALESCE(MAX(NUM_MAX_TP), 0) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E OR "
                       "ETABLISSEMENT_ID IN (SELECT SACD_ID FROM SACD_SANS_PJ WHERE ETABLISSEMENT_ID = :E)"),
        e));
}

// Blocks until the worker finishes, calling the given function meanwhile. The old list is cleared
// first, so a failed download doesn't leave the payments of an earlier reception in place.
void TdmAssistRecepEncTP::ReceptionXML(const std::function<void()>& pendant) {
    encaissements_.clear();
    TRecupAsynch worker(params_, QString::number(DernierNumeroPaiement()), Contexte().etablissementId, delais);
    worker.Attendre([this](const QString& l) { Main().Log('I', currentProgram().longLogPrefix + l, kTagReception); },
                    [&] {
                        if (pendant) pendant();
                        // Tested after the callback, so a stop requested during it is passed to
                        // the worker in the same round.
                        if (arret.load()) worker.Arreter();
                    });
    // The outcome is checked before the document is read, so a failed exchange reports its HTTP
    // code and message and not a parsing error.
    if (!worker.Resultat())
        throw EXmlBarvelSynchro(QStringLiteral("Code http %1 : \r\n").arg(worker.CodeHttp()) + worker.MessageErreur());
    Charger(worker.DocumentRecu());
}

void TdmAssistRecepEncTP::Charger(const QStringList& lignes) { Charger(lignes.join(QLatin1Char('\n')).toUtf8()); }

// Accepts the whole document or nothing. Payments are gathered in a local map and moved to
// encaissements_ only at the end, so an exception on one bad payment leaves the list empty.
void TdmAssistRecepEncTP::Charger(const QByteArray& texte) {
    encaissements_.clear();
    // Checked on the raw bytes because the parser, with parse_doctype off, would skip such a
    // declaration without a word.
    if (DeclareTypeDocument(texte))
        throw EXmlLecture(QStringLiteral("Le document reçu déclare un type de document : il est refusé."));
    pugi::xml_document doc;
    // Entities are decoded by this system's own table, not the parser's: the service sends HTML ones.
    const auto r = doc.load_buffer(texte.constData(), static_cast<size_t>(texte.size()),
                                   pugi::parse_default & ~pugi::parse_escapes & ~pugi::parse_doctype);
    if (!r) throw EXmlLecture(QStringLiteral("Document reçu illisible : ") + QString::fromUtf8(r.description()));
    const pugi::xml_node racine = doc.document_element();
    const pugi::xml_node parametres = racine.child("parametres");
    if (!parametres) throw EXmlEtab(QStringLiteral("Le fichier ne possède pas les paramètres attendus."));
    if (DecoderContenuXML(Brut(parametres, "uaj")).trimmed() != Contexte().etablissementId)
        throw EXmlEtab(QStringLiteral("Le fichier ne concerne pas l'établissement."));
    // pugixml returns an empty node when asked for the child of an empty node, so a missing
    // "donnees" ends in the same test as a missing list.
    const pugi::xml_node liste = racine.child("donnees").child("encaissements");
    if (!liste) throw EXmlLecture(QStringLiteral("Le document reçu ne contient pas de liste d'encaissements."));
    std::map<QString, EncaissementTP> parCle;
    for (const pugi::xml_node& n : liste.children("encaissement")) {
        EncaissementTP e;
        bool ok = false;
        const QString id = Brut(n, "enc-id").trimmed();
        e.encId = id.toInt(&ok);
        // Refuses text, zero, negative numbers and values too large for an int. The number must be
        // usable because it decides later whether the payment is new.
        if (!ok || e.encId <= 0) throw EXmlLecture(QStringLiteral("Numéro de paiement incorrect : « %1 »").arg(id));
        e.etab = Coupe(DecoderContenuXML(Brut(n, "etab")).trimmed(), 8);
        e.numCreance = Coupe(DecoderContenuXML(Brut(n, "num-creance")).trimmed(), 13);
        // Both "2024-03-05T14:30:00" and the same with a space are accepted. The format must match
        // in full, so a date without a time or with a time zone refuses the document.
        QString date = Brut(n, "date-enc").trimmed();
        date.replace(QLatin1Char('T'), QLatin1Char(' '));
        e.dateEnc = QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!e.dateEnc.isValid()) throw EXmlAnneeEx(QStringLiteral("Erreur de conversion de la date encaissement."));
        e.objet = Coupe(DecoderContenuXML(Brut(n, "objet")), 30);
        // "," or "." as the decimal separator whatever the workstation's settings; an amount that is
        // not positive or carries more than four decimals refuses the document.
        const QString montant = Brut(n, "montant").trimmed();
        // Position of the separator, or -1 when there is none. For "12,3456" it is 2, which leaves
        // 7 - 2 - 1 = 4 decimals and passes; "12,34567" leaves 5 and is refused.
        const qsizetype sep = std::max(montant.indexOf(QLatin1Char(',')), montant.indexOf(QLatin1Char('.')));
        const auto valeur = Currency::parseDecimal(QString(montant).replace(QLatin1Char(','), QLatin1Char('.')));
        if (!valeur || *valeur <= Currency() || (sep >= 0 && montant.size() - sep - 1 > 4))
            throw EXmlLecture(QStringLiteral("Montant incorrect « %1 » pour le paiement %2.").arg(montant).arg(e.encId));
        e.montant = *valeur;
        e.tireur = Coupe(DecoderContenuXML(Brut(n, "tireur")), 30);
        e.eleve = Coupe(DecoderContenuXML(Brut(n, "eleve")), 30);
        // The number is padded to ten digits, enough for the largest int, so that text order
        // equals numeric order: "0000000009" sorts before "0000000012", whereas "9" would sort
        // after "12". Within an establishment the payments thus come out by rising number, which
        // the recording step needs.
        const QString cle = e.etab + QStringLiteral("%1").arg(e.encId, 10, 10, QLatin1Char('0'));
        parCle.emplace(cle, std::move(e));  // the first occurrence wins
    }
    // A list that is present but empty is reported apart from a malformed document, with its own
    // exception type.
    if (parCle.empty()) throw EXmlReceptionVide(QStringLiteral("Pas de nouveau paiement depuis la précédente réception."));
    for (auto& [cle, e] : parCle) encaissements_.push_back(std::move(e));
}

// Returns true when at least one payment has no matching receivable. The counter is increased and
// not reset, so the caller sets its starting value. If several receivables share a number, the one
// with the lowest identifier is taken; without a match the identifier is set to 0.
bool TdmAssistRecepEncTP::ControlerCreances(int& trouvees) {
    bool manque = false;
    for (EncaissementTP& e : encaissements_) {
        auto q = db::OpenStatement(Main().MyConnection(),
                                   QStringLiteral("SELECT CREANCE_ID FROM CREANCES WHERE ETABLISSEMENT_ID = :E AND NUMERO = :N "
                                                  "ORDER BY CREANCE_ID LIMIT 1"),
                                   {{QStringLiteral("E"), e.etab}, {QStringLiteral("N"), e.numCreance}});
        e.existeCreance = !q->IsEmpty();
        e.creanceId = e.existeCreance ? q->Fields(0).AsLargeInt() : 0;
        if (e.existeCreance) ++trouvees;
        else manque = true;
    }
    return manque;
}

// A receipt is pending as long as its validation date is null. The search covers the current
// establishment and those it supports through SACD_SUPPORTS.
bool TdmAssistRecepEncTP::ExisteEncaissementsEnAttente() {
    return db::Exists(Main().MyConnection(),
                      QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_TP R JOIN TELEPAIEMENTS T ON T.TELEPAIEMENT_ID = "
                                     "R.TELEPAIEMENT_ID JOIN ETABLISSEMENTS E ON E.ETAB_ID = T.ETAB_ID WHERE "
                                     "R.ENCAISSEMENT_TP_ID <> 0 AND R.DATE_VALIDATION IS NULL AND (E.ETABLISSEMENT_ID = :E "
                                     "OR E.ETABLISSEMENT_ID IN (SELECT SACD_ID FROM SACD_SUPPORTS WHERE SUPPORT_ID = :E))"),
                      {{QStringLiteral("E"), Contexte().etablissementId}});
}

// Returns the number of payments added. The commit comes last, so an exception on any payment
// leaves before it and the reception is not confirmed in part.
int TdmAssistRecepEncTP::EnregistrerEncaissements(const std::function<void(int, int)>& progres) {
    db::Connection& c = Main().MyConnection();
    const QString choisi = Contexte().etablissementId;
    TransactionGuard tg(Main());
    const int numero = DernierNumeroReception(QStringLiteral("TP")) + 1;
    const std::int64_t receptionId = InsereReception(QStringLiteral("TP"), QString(), numero);
    auto compteTP = db::OpenStatement(c, QStringLiteral("SELECT COMPTE_TP_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                                      {{QStringLiteral("E"), choisi}});
    // The payment account is read once, for the current establishment, and goes on the receipts of
    // supported establishments too. If none is set, the receipts get a null account.
    const db::Value compte = compteTP->IsEmpty() || compteTP->Fields(0).IsNull() ? db::Value()
                                                                                   : db::Value(compteTP->Fields(0).AsLargeInt());
    std::map<int, int> dernier;  // highest payment number per ETAB_ID, this pass included
    int nouveaux = 0, position = 0;
    for (const EncaissementTP& e : encaissements_) {
        // Called before the tests that skip a payment, so progress reaches the full count even
        // when some are already recorded.
        if (progres) progres(++position, static_cast<int>(encaissements_.size()));
        auto etab = db::OpenStatement(c, QStringLiteral("SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                                      {{QStringLiteral("E"), e.etab}});
        // One payment from an unknown establishment stops the whole reception.
        if (etab->IsEmpty() || etab->Fields(0).IsNull())
            throw EXmlLecture(QStringLiteral("Le paiement %1 concerne l'établissement « %2 », inconnu de cette base : "
                                             "la réception n'est pas enregistrée.").arg(e.encId).arg(e.etab));
        const int etabId = etab->Fields(0).AsInteger();
        // A payment of an establishment that is neither the current one nor supported by it is
        // still recorded, but it gets no line on a receivable.
        const bool appartient = e.etab == choisi ||
                                db::Exists(c, QStringLiteral("SELECT 1 FROM SACD_SUPPORTS WHERE SACD_ID = :S AND SUPPORT_ID = :E"),
                                           {{QStringLiteral("S"), e.etab}, {QStringLiteral("E"), choisi}});
        // The stored maximum is read once per establishment; later payments compare with the value
        // kept in memory.
        if (!dernier.count(etabId))
            dernier[etabId] = static_cast<int>(db::ScalarInteger(
                c, QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM ENCAISSEMENTS_TP WHERE ETAB_ID = :I FOR UPDATE"),
                {{QStringLiteral("I"), etabId}}));
        // With a highest number of 40, payments 38, 41 and 42 give two new ones. This depends on
        // rising order: if 42 came before 41, the latter would be taken for an old one and
        // dropped.
        if (e.encId <= dernier[etabId]) continue;
        dernier[etabId] = e.encId;
        ++nouveaux;

        // The receivable, read with a lock: its realised amount moves below.
        bool annulee = false, soldee = false, courante = false, liaison = false;
        Currency total, realise, reste;
        db::Value compteVersion, reference;
        CreanceTP annee;
        // Without a receivable the flags below stay false, and the payment ends as a receipt
        // without a line.
        if (e.existeCreance) {
            annulee = db::Exists(c, QStringLiteral("SELECT 1 FROM VERSIONS_CREANCES V JOIN CREANCES C ON C.CREANCE_ID = "
                                                   "V.CREANCE_ID WHERE V.CREANCE_ID = :C AND C.ETABLISSEMENT_ID = :E AND "
                                                   "V.ANNULEE = 'O'"),
                                 {{QStringLiteral("C"), e.creanceId}, {QStringLiteral("E"), e.etab}});
            // Reads the version that is neither cancelled nor archived. If there is none, courante
            // stays false and nothing can be allocated. The amount collected is read again for
            // each payment, so two payments on the same receivable in one pass see each other's
            // effect.
            auto v = db::OpenStatement(
                c, QStringLiteral("SELECT V.MONTANT_TOTAL, C.MONTANT_REALISE, V.COMPTE_CG_ID, V.REFERENCE, C.ANNEE_SCOLAIRE, "
                                  "C.TRIMESTRE_ID, C.EXERCICE, EXISTS (SELECT 1 FROM COMPTES_CG G JOIN FONCTION_COMPTE F "
                                  "ON F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID WHERE G.COMPTE_CG_ID = V.COMPTE_CG_ID "
                                  "AND F.FONCTION_ID = 'FRSCO') AS FRAIS FROM CREANCES C JOIN VERSIONS_CREANCES V "
                                  "ON V.CREANCE_ID = C.CREANCE_ID WHERE C.CREANCE_ID = :C AND V.ANNULEE = 'N' AND "
                                  "V.ARCHIVE = 'N' FOR UPDATE"),
                {{QStringLiteral("C"), e.creanceId}});
            if (!v->IsEmpty()) {
                courante = true;
                total = v->Fields(0).AsCurrency();
                realise = v->Fields(1).AsCurrency();
                reste = total - realise;
                soldee = realise == total;
                if (!v->Fields(2).IsNull()) compteVersion = db::Value(v->Fields(2).AsLargeInt());
                if (!v->Fields(3).IsNull()) reference = db::Value(v->Fields(3).AsString());
                annee.anneeScolaire = v->Fields(4).IsNull() ? QString() : v->Fields(4).AsString();
                if (!v->Fields(5).IsNull()) annee.trimestre = v->Fields(5).AsInteger();
                if (!v->Fields(6).IsNull()) annee.exercice = v->Fields(6).AsInteger();
                if (v->Fields(7).AsInteger() != 0) annee.objet = QStringLiteral("Frais Scolaires");
                // Tells whether the receivable's account is authorised for "TP" in the payment's
                // establishment. It only decides the state of the line, not whether the line is
                // created.
                liaison = !v->Fields(2).IsNull() &&
                          db::Exists(c, QStringLiteral("SELECT 1 FROM COMPTES_CG G JOIN AUTORISE_COMPTE A ON "
                                                       "A.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID WHERE G.COMPTE_CG_ID = :G "
                                                       "AND G.ETABLISSEMENT_ID = :E AND UPPER(A.AUTORISATION_ID) = 'TP'"),
                                     {{QStringLiteral("G"), v->Fields(2).AsLargeInt()}, {QStringLiteral("E"), e.etab}});
            }
        }
        const bool affectable = appartient && e.existeCreance && courante && !annulee && !soldee;
        // A receipt left without a line has nothing admitted: it is to be corrected.
        const bool admis = affectable && e.montant <= reste;
        if (sonde) sonde();
        // Both identifiers are taken before the inserts because the receipt refers to the payment,
        // and the line further down refers to the receipt.
        const std::int64_t paiementId = Main().GetNewId();
        const std::int64_t recuId = Main().GetNewId();
        db::Run(c,
                QStringLiteral("INSERT INTO TELEPAIEMENTS (TELEPAIEMENT_ID, RECEPTION_ID, ENC_ID, ETAB_ID, NUMERO_CREANCE, "
                               "ELEVE, OBJET, MONTANT, TIREUR, DATE_SAISIE) VALUES (:ID, :R, :ENC, :ETAB, :NUM, :ELEVE, "
                               ":OBJET, :M, :TIREUR, :D)"),
                {{QStringLiteral("ID"), paiementId},
                 {QStringLiteral("R"), receptionId},
                 {QStringLiteral("ENC"), e.encId},
                 {QStringLiteral("ETAB"), etabId},
                 {QStringLiteral("NUM"), e.numCreance},
                 {QStringLiteral("ELEVE"), e.eleve},
                 {QStringLiteral("OBJET"), e.objet},
                 {QStringLiteral("M"), e.montant},
                 {QStringLiteral("TIREUR"), e.tireur},
                 {QStringLiteral("D"), e.dateEnc}});
        // The entry date here is the working date, while the payment row above keeps the date sent
        // by the service. The list of pending receipts filters on this one.
        db::Run(c,
                QStringLiteral("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, TELEPAIEMENT_ID, COMPTE_CG_ID, ETAB_ID, "
                               "NUMERO, ETAT, MONTANT, TIREUR, DATE_SAISIE) VALUES (:ID, :T, :G, :ETAB, :N, :ETAT, :M, "
                               ":TIREUR, :D)"),
                {{QStringLiteral("ID"), recuId},
                 {QStringLiteral("T"), paiementId},
                 {QStringLiteral("G"), compte},
                 {QStringLiteral("ETAB"), etabId},
                 {QStringLiteral("N"), e.encId},
                 {QStringLiteral("ETAT"), admis ? QStringLiteral("A") : QStringLiteral("R")},
                 {QStringLiteral("M"), e.montant},
                 {QStringLiteral("TIREUR"), e.tireur},
                 {QStringLiteral("D"), Contexte().dateTravail}});
        // The payment and its receipt are already written at this point; only the line and the
        // change to the receivable are left out.
        if (!affectable) continue;
        const Currency ligne = std::min(e.montant, reste);
        // The state of the line comes from the account's authorisation and that of the receipt
        // from the amount, so a receipt in state "A" can carry a line in state "R".
        db::Run(c,
                QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, CREANCE_ID, "
                               "ETAT, COMPTE_CG_ID, MONTANT, RECETTE_EXTERNE, REFERENCE) VALUES (:ID, :R, :C, :ETAT, :G, :M, "
                               "'N', :REF)"),
                {{QStringLiteral("ID"), Main().GetNewId()},
                 {QStringLiteral("R"), recuId},
                 {QStringLiteral("C"), e.creanceId},
                 {QStringLiteral("ETAT"), liaison ? QStringLiteral("A") : QStringLiteral("R")},
                 {QStringLiteral("G"), compteVersion},
                 {QStringLiteral("M"), ligne},
                 {QStringLiteral("REF"), reference}});
        // A school year already given is kept; an empty one is set by the receivable's own rule,
        // else by the reception's.
        QString anneeScolaire = annee.anneeScolaire;
        if (anneeScolaire.trimmed().isEmpty()) {
            // Only school fees with a known term and financial year follow this rule. Term 1 gives
            // the financial year itself and the other terms the year before: for 2024, term 1
            // gives 2024 and term 2 gives 2023. Zero means the rule doesn't apply, and the year of
            // the working date is used.
            const int parRegle = (!annee.fraisScolaires() || !annee.trimestre || !annee.exercice)
                                     ? 0
                                     : (*annee.trimestre == 1 ? *annee.exercice : *annee.exercice - 1);
            anneeScolaire = QString::number(parRegle != 0 ? parRegle : AnneeScolaireReception());
        }
        // Adds the amount of the line and not that of the payment, so the part beyond the
        // remainder isn't counted as collected.
        db::Run(c,
                QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = MONTANT_REALISE + :M, ANNEE_SCOLAIRE = :A "
                               "WHERE CREANCE_ID = :C"),
                {{QStringLiteral("M"), ligne}, {QStringLiteral("A"), anneeScolaire}, {QStringLiteral("C"), e.creanceId}});
    }
    // The reception row was inserted before the loop. Throwing here, ahead of the commit, avoids
    // confirming a reception with no payment in it.
    if (nouveaux == 0) throw EXmlReceptionVide(QStringLiteral("Pas de nouveau paiement depuis la précédente réception."));
    tg.Commit();
    return nouveaux;
}

}  // namespace qor::ledrin::online_payments
