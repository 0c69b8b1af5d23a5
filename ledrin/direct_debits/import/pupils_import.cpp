/*
 * Brings the pupils and the persons who pay for them from a zipped XML file into the direct debit
 * tables, in two stages. ReceptionXML checks the file and fills W_ELEVES and W_RESPONSABLES, whose
 * rows are tied to the database connection; Executer then turns those rows into debtors, mandates,
 * pupils, categories and tariffs and empties them. The listings of changes read the same rows, so
 * they have to be called between the two stages and on the same connection. One-letter marks set
 * while reading ("M" for changed, "I" for incomplete) tell the second stage and the listings what
 * to do with a row.
 */
#include "ledrin/direct_debits/import/pupils_import.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <pugixml.hpp>

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/zip/zip_archive.h"

namespace qor::ledrin::direct_debits::import {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
db::Value I(std::int64_t v) { return db::Value(static_cast<long long>(v)); }
// An empty text is stored as NULL; the queries that read these columns back use COALESCE to get
// the empty text again.
db::Value texteOuNul(const QString& t) { return t.isEmpty() ? db::Value() : db::Value(t); }

// The position gives the character: entry i is code 161 + i, so "eacute" at index 72 is 233. An
// entry added, removed or moved would shift the names after it. The list starts at 161, which is
// why "nbsp" is in the next table.
const char* const kLatin1[] = {
    "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",   "laquo",
    "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",
    "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute",
    "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",
    "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute",
    "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash",
    "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
// Names whose code doesn't follow from a position. Some are mapped to a plainer character than
// their own: "rsquo" to the apostrophe 39, "ndash" to the hyphen 45 and "nbsp" to the ordinary
// space 32.
const struct {
    const char* nom;
    char32_t code;
} kAutres[] = {{"amp", 38},      {"lt", 60},       {"gt", 62},       {"quot", 34},     {"rsquo", 39},    {"ndash", 45},
               {"trade", 8482},  {"nbsp", 32},     {"OElig", 338},   {"oelig", 339},   {"Scaron", 352},  {"scaron", 353},
               {"Yuml", 376},    {"circ", 710},    {"tilde", 732},   {"ensp", 8194},   {"emsp", 8195},   {"thinsp", 8201},
               {"zwnj", 8204},   {"zwj", 8205},    {"lrm", 8206},    {"rlm", 8207},    {"mdash", 8212},  {"lsquo", 8216},
               {"sbquo", 8218},  {"ldquo", 8220},  {"rdquo", 8221},  {"bdquo", 8222},  {"dagger", 8224}, {"Dagger", 8225},
               {"permil", 8240}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro", 8364}};

// 0 when the name is in neither table nor a decimal reference.
char32_t decodeEntite(const QString& nom) {
    // The comparison is case-sensitive, as it must be: "Eacute" and "eacute" are two different
    // letters.
    for (std::size_t i = 0; i < std::size(kLatin1); ++i)
        if (nom == QLatin1String(kLatin1[i])) return static_cast<char32_t>(161 + i);
    for (const auto& a : kAutres)
        if (nom == QLatin1String(a.nom)) return a.code;
    if (nom.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint v = nom.mid(1).toUInt(&ok);
        // The digits are read in base 10, so "#233" gives 233 while "#x41" isn't a number here and
        // refuses the file. The upper bound is the last Unicode code point.
        if (!ok || v > 0x10FFFF) throw EQorError(L("'%1' n'est pas une valeur entière valide").arg(nom.mid(1)));
        return v;
    }
    return 0;
}

// The text of an element: its first text, references decoded; empty when missing.
QString texteNoeud(const pugi::xml_node& n) {
    // An empty node is a normal case: pugixml returns one for a child that doesn't exist, so a
    // pupil without a RESP_FINANCIER element gives empty texts all the way down.
    if (!n) return {};
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            return DecoderTexteXML(QString::fromUtf8(c.value()));
    return {};
}
// For codes and numbers: the text is trimmed but its references are left as they are, since the
// parser is told not to expand them. Names, addresses and labels go through texteNoeud instead.
QString valeur(const pugi::xml_node& parent, const char* nom) {
    return QString::fromUtf8(parent.child(nom).child_value()).trimmed();
}

}  // namespace

// Copies the text and replaces each "&name;" by its character in one pass, so "A&amp;B" gives
// "A&B". What has been replaced isn't read again: "&amp;lt;" gives the text "&lt;" and not "<". A
// reference with an unknown name, or with code 0, disappears from the result.
QString DecoderTexteXML(const QString& texte) {
    QString r;
    r.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte.at(i) != QLatin1Char('&')) {
            r += texte.at(i);
            continue;
        }
        const qsizetype fin = texte.indexOf(QLatin1Char(';'), i + 1);
        if (fin < 0) break;  // a reference still open at the end is dropped
        const char32_t c = decodeEntite(texte.mid(i + 1, fin - i - 1));
        if (c != 0) r += QString::fromUcs4(&c, 1);
        // Stops on the semicolon; the loop's own increment then steps past it.
        i = fin;
    }
    return r;
}

TdmAssistRecepResponsables::TdmAssistRecepResponsables(TdmMain& dm, const SessionContext& ctx) : TdmReceptions(dm, ctx) {}

// Lists the establishments that practise direct debits and keep general accounts, as pairs of id
// and name. With no user in the context :u is -1 and the access test is switched off; with one, a
// row in ACCEDE is required.
std::vector<std::pair<QString, QString>> TdmAssistRecepResponsables::Etablissements() {
    auto q = db::OpenStatement(Main().MyConnection(),
                               QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME FROM ETABLISSEMENTS E WHERE "
                                              "UPPER(E.PRELEVEMENT) = 'O' AND E.COMPTA_GENE = 'O' AND (:u < 0 OR EXISTS (SELECT "
                                              "1 FROM ACCEDE A WHERE A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND A.UTILISATEUR_ID "
                                              "= :u)) ORDER BY E.PATRONYME"),
                               {{QStringLiteral("u"), Contexte().user ? Contexte().user->UtilisateurId() : -1}});
    std::vector<std::pair<QString, QString>> r;
    for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsString(), q->Fields(1).AsString());
    return r;
}

// Tells whether the debtors still have to be received for the current year: true when the
// establishment has no reception date, or one before the start of the year. With a work date of 10
// June 2018 and a code other than "T", the year starts on 1 September 2017, so a reception of 31
// August 2017 gives true and one of 1 September gives false.
bool TdmAssistRecepResponsables::TestReceptDeb(const QString& etablissement) {
    try {
        auto q = db::OpenStatement(Main().MyConnection(),
                                   QStringLiteral("SELECT DATE_RECEPT_DEB FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                                   {{QStringLiteral("e"), etablissement}});
        if (q->IsEmpty() || q->Fields(0).IsNull()) return true;
        const QDate recu = q->Fields(0).AsDate();
        const QDate w = Contexte().dateTravail;
        QDate debut;
        // With code "T" the year is the calendar year; otherwise it starts in September, and from
        // January to August it began the year before. ReceptionXML applies the same rule to the
        // year written in the file, so the two have to change together.
        if (Contexte().codeMetropole == QLatin1Char('T')) debut = QDate(w.year(), 1, 1);
        else debut = w.month() >= 9 ? QDate(w.year(), 9, 1) : QDate(w.year() - 1, 9, 1);
        return debut > recu;
    } catch (const db::DbError& e) {
        Main().Log('E', L("LEDR : Erreur à la vérification de la date de réception des débiteurs  - ") + e.text(),
                   QStringLiteral("TdmMain.TestReceptDeb"));
        throw;
    }
}

bool TdmAssistRecepResponsables::EstSACD(const QString& etablissement) {
    return db::Exists(Main().MyConnection(),
                      QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e AND TYPE_STRUCTURE = 3"),
                      {{QStringLiteral("e"), etablissement}});
}

bool TdmAssistRecepResponsables::CategoriesGerees(const QString& etablissement) {
    return db::Exists(Main().MyConnection(),
                      QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e AND CATEGORIE_REVENU = 'O'"),
                      {{QStringLiteral("e"), etablissement}});
}

QString TdmAssistRecepResponsables::LireSupportSACD(const QString& etablissement) {
    return db::ScalarString(Main().MyConnection(), QStringLiteral("SELECT SUPPORT_ID FROM SACD_SUPPORTS WHERE SACD_ID = :e"),
                            {{QStringLiteral("e"), etablissement}});
}

// The code that names the file and that the file must carry. For an establishment of structure
// type 3 it is that of its support, so it can differ from the establishment the rows are written
// for; this is why ReceptionXML takes both.
QString TdmAssistRecepResponsables::CodeFichier(const QString& etablissement) {
    return EstSACD(etablissement) ? LireSupportSACD(etablissement) : etablissement;
}

// Builds the path from the code, for instance "ExportXML_QOR_0750002B.zip" in the given folder,
// and throws when no such file is there, so a path returned existed at that moment.
QString TdmAssistRecepResponsables::CheminZip(const QString& dossier, const QString& code) {
    const QString chemin = QDir(dossier.trimmed()).filePath(QStringLiteral("ExportXML_QOR_") + code + QStringLiteral(".zip"));
    if (!QFile::exists(chemin))
        throw EQorError(L("Le fichier de transfert est introuvable en ") + QDir::toNativeSeparators(dossier.trimmed()) +
                        QLatin1Char('.'));
    return chemin;
}

// Finds the debtor for a person in the file, and the sign of the result says where it was found. 0
// means the person has no name; a negative id means the person was already read with an earlier
// pupil, so no second work row may be written; a positive id is a debtor of the base or a new id.
// If the first of two siblings stored debtor 500, the second gets -500. mandat is filled only for
// a debtor found in the base that has one.
std::int64_t TdmAssistRecepResponsables::rechercherDebiteur(const QString& etablissement, const QString& nom,
                                                            const QString& prenom, const QString& a1, const QString& a2,
                                                            const QString& cp, const QString& ville, const QString& iban,
                                                            std::int64_t& mandat) {
    mandat = 0;
    if (nom.trimmed().isEmpty()) return 0;
    auto& c = Main().MyConnection();
    // The file's side is upper-cased here and the columns' side in the SQL, where COALESCE lets a
    // NULL column equal an empty text.
    const db::NamedValues identite{{QStringLiteral("nom"), nom.toUpper()},        {QStringLiteral("prenom"), prenom.toUpper()},
                                   {QStringLiteral("a1"), a1.toUpper()},          {QStringLiteral("a2"), a2.toUpper()},
                                   {QStringLiteral("cp"), cp},                    {QStringLiteral("ville"), ville.toUpper()}};
    const QString memes = QStringLiteral(
        "UPPER(COALESCE(%1NOM, '')) = :nom AND UPPER(COALESCE(%1PRENOM, '')) = :prenom AND UPPER(COALESCE(%1ADRESSE_1, '')) = "
        ":a1 AND UPPER(COALESCE(%1ADRESSE_2, '')) = :a2 AND COALESCE(%1CODE_POSTAL, '') = :cp AND UPPER(COALESCE(%1VILLE, "
        "'')) = :ville");
    // The persons already read from this file (this connection's rows only).
    std::int64_t d = 0;
    // With an IBAN the account alone decides: two persons paying from one account become one
    // debtor, under the name read first. The name and address are compared only for a person
    // without an IBAN.
    if (!iban.trimmed().isEmpty())
        d = db::ScalarInteger(c, QStringLiteral("SELECT DEBITEUR_ID FROM W_RESPONSABLES WHERE CONNEXION = CONNECTION_ID() AND "
                                                "IBAN = :i LIMIT 1"),
                              {{QStringLiteral("i"), iban.trimmed()}});
    else
        d = db::ScalarInteger(c, QStringLiteral("SELECT DEBITEUR_ID FROM W_RESPONSABLES WHERE CONNEXION = CONNECTION_ID() AND ") +
                                     memes.arg(QString()) + QStringLiteral(" LIMIT 1"),
                              identite);
    // The test is "> 0" because persons without a name are stored under debtor 0; such a row must
    // not count as a match.
    if (d > 0) return -d;
    db::NamedValues v = identite;
    v.push_back({QStringLiteral("e"), etablissement});
    v.push_back({QStringLiteral("i"), iban.trimmed()});
    // The ":i <> ''" test matters: a debtor without a mandate shows an empty IBAN here, so without
    // the test a person with no IBAN would match the first such debtor. Either the account or the
    // full identity is enough, and when several debtors match the lowest id is taken.
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT D.DEBITEUR_ID, D.MANDAT_SEPA_ID FROM DEBITEURS D LEFT JOIN MANDATS_SEPA M ON "
                                              "M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID WHERE D.ETABLISSEMENT_ID = :e AND ((:i <> '' "
                                              "AND COALESCE(M.IBAN, '') = :i) OR (") +
                                   memes.arg(QStringLiteral("D.")) + QStringLiteral(")) ORDER BY D.DEBITEUR_ID LIMIT 1"),
                               v);
    if (!q->IsEmpty()) {
        mandat = q->Fields(1).IsNull() ? 0 : q->Fields(1).AsLargeInt();
        return q->Fields(0).AsLargeInt();
    }
    const std::int64_t nouveau = Main().GetNewId();
    // ReceptionXML resets this to the largest integer, so after a reading it holds the lowest id
    // given to a new debtor, or that maximum when there was none.
    premierNouveauDebiteur_ = std::min(premierNouveauDebiteur_, nouveau);
    return nouveau;
}

// Checks the archive, the document and its header before touching the database, then writes a work
// row per pupil and per person. It changes no debtor, pupil or mandate. The "M" marks are set only
// when both miseAJour and categories are true, so Executer has to be called with the same two
// values: in update mode it works from those marks alone.
LectureResponsables TdmAssistRecepResponsables::ReceptionXML(const QString& chemin, const QString& etablissement,
                                                             bool categories, const QString& code, bool miseAJour) {
    // Only the file of the code, read in memory within its size bound.
    const QString nomXml = code + QStringLiteral(".xml");
    QByteArray octets;
    try {
        auto zip = zip::ZipArchive::Open(chemin, zip::ZipArchive::Mode::Read);
        bool trouve = false;
        // The loop goes on after the file is found, because one invalid entry anywhere in the
        // archive refuses the whole archive.
        for (const auto& e : zip->Entries()) {
            if (!zip::IsBareFileName(e.name) || e.notRegularFile)
                throw EQorError(L("Le fichier de transfert contient un élément invalide : ") + e.name);
            if (e.name.compare(nomXml, Qt::CaseInsensitive) == 0) {
                trouve = true;
                if (e.size > tailleMax) throw EQorError(L("Le fichier ") + nomXml + L(" dépasse la taille admise."));
            }
        }
        if (!trouve) throw EQorError(L("Le fichier de transfert ne contient pas le fichier ") + nomXml + QLatin1Char('.'));
        zip::ZipLimits limites;
        // The bound goes with the read as well, besides the check above on the size given in the
        // archive's entry.
        limites.maxEntrySize = tailleMax;
        octets = zip->Read(zip->Entries().at(static_cast<std::size_t>(zip->IndexOf(nomXml))).name, {}, limites);
    } catch (const zip::ZipError& e) {
        throw EQorError(L("Le fichier de transfert est illisible : ") + e.text());
    }
    pugi::xml_document doc;
    // No entity expansion (the texts' references are decoded by hand), and the document type kept
    // only to be refused.
    const unsigned options = (pugi::parse_default | pugi::parse_doctype) & ~pugi::parse_escapes;
    const auto lu = doc.load_buffer(octets.constData(), static_cast<std::size_t>(octets.size()), options);
    if (!lu) throw EQorError(L("Le fichier ") + nomXml + L(" est illisible : ") + QString::fromUtf8(lu.description()));
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype)
            throw EQorError(L("Le fichier ") + nomXml + L(" déclare un type de document (DOCTYPE) : il est refusé."));
    const pugi::xml_node racine = doc.document_element();
    const pugi::xml_node parametres = racine.child("PARAMETRES");
    const pugi::xml_node liste = racine.child("DONNEES").child("ELEVES");
    // One test is enough for the whole path: a child asked of an empty node is an empty node, so a
    // file without DONNEES ends here too.
    if (!parametres || !liste) throw EQorError(L("Le fichier ") + nomXml + L(" ne contient pas les éléments attendus."));
    // Compared with the code and not with the establishment, as the file may be that of the
    // support.
    if (valeur(parametres, "UAJ") != code) throw EQorError(L("Le fichier ne concerne pas l'établissement."));
    bool ok = false;
    int annee = valeur(parametres, "ANNEE_SCOLAIRE").toInt(&ok);
    // A year on two digits is taken in the 2000s: "18" becomes 2018. A text that isn't a number is
    // caught by ok in the test below.
    if (ok && annee < 100) annee += 2000;
    const QDate w = Contexte().dateTravail;
    // The condition groups as (code "T" or month from September) ? this year : the year before. A
    // work date of 10 June 2018 expects 2017 and one of 3 September 2018 expects 2018; with code
    // "T" both expect 2018.
    const int attendue = Contexte().codeMetropole == QLatin1Char('T') || w.month() >= 9 ? w.year() : w.year() - 1;
    if (!ok || annee != attendue) throw EQorError(L("Le fichier ne concerne pas l'exercice en cours."));

    LectureResponsables r;
    premierNouveauDebiteur_ = std::numeric_limits<std::int64_t>::max();
    auto& c = Main().MyConnection();
    // The known regimes are read once, so the loop can check each pupil's without a query.
    QSet<QString> qualites;
    {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT QUALITE_ELEVE_ID FROM QUALITES_ELEVES"));
        for (q->First(); !q->Eof(); q->Next()) qualites.insert(q->Fields(0).AsString().trimmed());
    }
    // Clearing the old rows and writing the new ones form one transaction, committed after the
    // last pupil. A wrong IBAN found on the way throws before that commit.
    TransactionGuard trans(Main());
    // Removes what an earlier reading on this connection left. The rows of other connections are
    // not touched, so two users can read files at the same time.
    db::Run(c, QStringLiteral("DELETE FROM W_ELEVES WHERE CONNEXION = CONNECTION_ID()"));
    db::Run(c, QStringLiteral("DELETE FROM W_RESPONSABLES WHERE CONNEXION = CONNECTION_ID()"));
    for (pugi::xml_node e = liste.child("ELEVE"); e; e = e.next_sibling("ELEVE")) {
        // Padded to five digits, "123" becoming "00123"; a longer number is kept whole. This text
        // is the key used to find the pupil in ELEVES, so every place that looks a pupil up needs
        // the same form.
        const QString numero = valeur(e, "ELENOET").rightJustified(5, QLatin1Char('0'));
        QString qualite = valeur(e, "CODE_REGIME");
        // An unknown or empty regime becomes "I", a marker for "not known": it sets sansQualite
        // below, and Executer stores NULL for it.
        if (!qualites.contains(qualite)) qualite = QStringLiteral("I");
        const QString nvCode = texteNoeud(e.child("CODE_CATEGORIE")).trimmed(), libCat = texteNoeud(e.child("LIB_CATEGORIE")).trimmed();
        // The mark has three values: "I" when the code or the label is absent, which makes
        // Executer use the default category; "M" when the category differs from the base; empty
        // otherwise. Code "B1" with an empty label is therefore "I". Without category management
        // it stays empty.
        QString majCat = categories && (nvCode.isEmpty() || libCat.isEmpty()) ? QStringLiteral("I") : QString();
        QString ancCode;
        if (miseAJour && categories && majCat.isEmpty()) {
            // The category the base knows for that pupil; only a known pupil is updated.
            auto connu = db::OpenStatement(c,
                                           QStringLiteral("SELECT COALESCE(EL.QUALITE_ELEVE_ID, ''), COALESCE(C.CODE, ''), "
                                                          "COALESCE(C.LIBELLE, '') FROM ELEVES EL LEFT JOIN CATEGORIES_REVENUS C ON "
                                                          "C.CATEGORIE_REVENU_ID = EL.CATEGORIE_REVENU_ID WHERE EL.ETABLISSEMENT_ID = :e "
                                                          "AND EL.NUMERO = :n"),
                                           {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), numero}});
            if (!connu->IsEmpty()) {
                const QString q = connu->Fields(0).AsString().trimmed();
                // In an update the regime already stored for the pupil wins over the one in the
                // file.
                if (!q.isEmpty()) qualite = q;
                // A new label under the same code counts as a change too. A pupil who has no
                // category yet shows two empty texts here and is marked as well, since both file
                // values are known to be filled at this point.
                if (connu->Fields(1).AsString() != nvCode || connu->Fields(2).AsString() != libCat) {
                    ancCode = connu->Fields(1).AsString();
                    majCat = QStringLiteral("M");
                }
            }
        }
        r.categories = r.categories || !nvCode.isEmpty();
        const pugi::xml_node p = e.child("RESP_FINANCIER");
        // Cut to 30 characters before the search, so that the text compared is the text stored; a
        // longer name searched whole would not match its own row at the next reception.
        const QString nom = texteNoeud(p.child("NOM")).left(30).trimmed(), prenom = texteNoeud(p.child("PRENOM")).left(30);
        const QString pays = valeur(p, "IBAN_CODE_PAYS_CLE");
        // The country and key come first, then the account number. Without the first part there is
        // no IBAN at all, whatever RIB holds.
        const QString iban = pays.isEmpty() ? QString() : NormaliserIdentifiantBancaire(pays + valeur(p, "RIB"));
        // An account a bank would refuse never reaches a mandate: the set is refused whole, naming the
        // person and the pupil, for the student records to be corrected.
        if (!iban.isEmpty() && !ControleIBAN(iban, true))
            throw EQorError(L("L'IBAN %1 de %2 %3, responsable de l'élève %4 - %5 %6, est incorrect (clé de contrôle) : la "
                              "réception est refusée. Corrigez-le dans le fichier des élèves avant de le réceptionner.")
                                .arg(iban, nom, prenom.trimmed(), numero, texteNoeud(e.child("NOM")).trimmed(),
                                     texteNoeud(e.child("PRENOM")).trimmed()));
        const QString bic = valeur(p, "BIC").toUpper();
        const QString a1 = texteNoeud(p.child("LIGNE1_ADRESSE")), a2 = texteNoeud(p.child("LIGNE2_ADRESSE"));
        const QString suite = (texteNoeud(p.child("LIGNE3_ADRESSE")) + QLatin1Char(' ') + texteNoeud(p.child("LIGNE4_ADRESSE"))).trimmed();
        const QString cp = texteNoeud(p.child("CODE_POSTAL")), ville = texteNoeud(p.child("LIBELLE_POSTAL")).left(30);
        // "I" when the IBAN or the BIC is absent. The comparison below needs an empty mark, so it
        // works on complete bank details only, and "M" can't come from a blank in the file.
        QString majBanque = p && categories && (iban.isEmpty() || bic.isEmpty()) ? QStringLiteral("I") : QString();
        std::int64_t mandat = 0;
        const std::int64_t d = rechercherDebiteur(etablissement, nom, prenom, a1, a2, cp, ville, iban, mandat);
        QString ancIban, ancBic;
        if (p && miseAJour && categories && majBanque.isEmpty() && d != 0) {
            // Only the bank details of a known pupil's own debtor are updated: a person the file
            // matches to another or to a new debtor is none of this update's business.
            const std::int64_t connu = LireBanqueEleve(numero, etablissement, ancIban, ancBic);
            // The sign is removed before comparing, because a sibling read earlier gives the same
            // debtor as a negative id. A known debtor with no mandate has empty old details, so a
            // first account also counts as a change.
            if (connu != 0 && connu == (d < 0 ? -d : d) && (ancIban != iban || ancBic != bic)) {
                majBanque = QStringLiteral("M");
                if (d < 0)  // the person came with an earlier pupil: marked now
                    db::Run(c, QStringLiteral("UPDATE W_RESPONSABLES SET MAJ_IBAN_BIC = 'M', ANC_IBAN = :ai, ANC_BIC = :ab WHERE "
                                              "CONNEXION = CONNECTION_ID() AND DEBITEUR_ID = :d AND COALESCE(MAJ_IBAN_BIC, '') = ''"),
                            {{QStringLiteral("ai"), ancIban}, {QStringLiteral("ab"), ancBic}, {QStringLiteral("d"), I(-d)}});
            } else {
                // Nothing to report: the old details just read are dropped, or the row below would
                // store them without a mark.
                ancIban.clear();
                ancBic.clear();
            }
        }
        // Zero passes as well: a pupil with no named payer gets a row under debtor 0, so that the
        // joins of the listings still show the pupil. Executer skips that debtor.
        if (d >= 0) {
            db::Run(c,
                    QStringLiteral("INSERT INTO W_RESPONSABLES (CONNEXION, DEBITEUR_ID, NOM, PRENOM, ADRESSE_1, ADRESSE_2, CODE_POSTAL, "
                                   "VILLE, TITULAIRE_COMPTE, IBAN, BIC, MANDAT_SEPA_ID, DOMICILIATION, COMMENTAIRE, MAJ_IBAN_BIC, "
                                   "ANC_IBAN, ANC_BIC) VALUES (CONNECTION_ID(), :d, :nom, :prenom, :a1, :a2, :cp, :v, :t, :i, :b, :m, "
                                   ":dom, :com, :maj, :ai, :ab)"),
                    {{QStringLiteral("d"), I(d)}, {QStringLiteral("nom"), nom}, {QStringLiteral("prenom"), prenom},
                     {QStringLiteral("a1"), a1}, {QStringLiteral("a2"), a2}, {QStringLiteral("cp"), cp}, {QStringLiteral("v"), ville},
                     {QStringLiteral("t"), texteNoeud(p.child("LL_COMPTE"))}, {QStringLiteral("i"), texteOuNul(iban)},
                     {QStringLiteral("b"), texteOuNul(bic)}, {QStringLiteral("m"), mandat > 0 ? I(mandat) : db::Value()},
                     {QStringLiteral("dom"), texteNoeud(p.child("LL_BANQUE"))},
                     {QStringLiteral("com"), suite.isEmpty() ? QString() : QStringLiteral("Suite adresse : ") + suite},
                     {QStringLiteral("maj"), majBanque}, {QStringLiteral("ai"), texteOuNul(ancIban)},
                     {QStringLiteral("ab"), texteOuNul(ancBic)}});
            // The row of debtor 0 isn't a person, so it isn't counted.
            if (d > 0) ++r.responsables;
        }
        // Every pupil gets a row, including one whose payer was already stored; the id loses its
        // sign here, so siblings point to the same debtor.
        db::Run(c,
                QStringLiteral("INSERT INTO W_ELEVES (CONNEXION, ELEVE_ID, QUALITE_ELEVE_ID, DEBITEUR_ID, NUMERO, NOM, PRENOM, "
                               "MAJ_CODE_CATEGORIE, ANC_CODE_CATEGORIE, NV_CODE_CATEGORIE, LIB_CATEGORIE) VALUES (CONNECTION_ID(), "
                               ":id, :q, :d, :n, :nom, :p, :maj, :anc, :nv, :lib)"),
                {{QStringLiteral("id"), I(Main().GetNewId())}, {QStringLiteral("q"), qualite}, {QStringLiteral("d"), I(d < 0 ? -d : d)},
                 {QStringLiteral("n"), numero}, {QStringLiteral("nom"), texteNoeud(e.child("NOM")).left(30)},
                 {QStringLiteral("p"), texteNoeud(e.child("PRENOM")).left(30)}, {QStringLiteral("maj"), majCat},
                 {QStringLiteral("anc"), texteOuNul(ancCode)}, {QStringLiteral("nv"), nvCode}, {QStringLiteral("lib"), libCat}});
        ++r.eleves;
        // These flags describe the whole file: one pupil without a payer, or without a known
        // regime, is enough to set them.
        r.sansResponsable = r.sansResponsable || d == 0;
        r.sansQualite = r.sansQualite || qualite == QLatin1String("I");
    }
    trans.Commit();
    return r;
}

// Adds a mandate in state "N" dated from the work date and makes it the debtor's current one. A
// former mandate keeps its row; only the debtor's link moves. The two writes belong together, so
// this is called inside the transaction Executer opens.
void TdmAssistRecepResponsables::nouveauMandat(std::int64_t debiteur, const QString& titulaire, const QString& iban,
                                               const QString& bic) {
    const std::int64_t m = Main().GetNewId();
    db::Run(Main().MyConnection(),
            QStringLiteral("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, DATE_MANDAT_SEPA, ETAT, TITULAIRE_COMPTE, IBAN, "
                           "BIC, DATE_MAJ) VALUES (:m, :d, :j, 'N', :t, :i, :b, :j)"),
            {{QStringLiteral("m"), I(m)}, {QStringLiteral("d"), I(debiteur)}, {QStringLiteral("j"), Contexte().dateTravail},
             {QStringLiteral("t"), titulaire}, {QStringLiteral("i"), iban}, {QStringLiteral("b"), bic}});
    db::Run(Main().MyConnection(), QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = :m WHERE DEBITEUR_ID = :d"),
            {{QStringLiteral("m"), I(m)}, {QStringLiteral("d"), I(debiteur)}});
}

// Brings a debtor's mandate in line with the details from the file. The mandate id has to be the
// one read from DEBITEURS under lock, as both callers do; 0 means the debtor has none and gets a
// new one.
void TdmAssistRecepResponsables::appliquerBanque(std::int64_t debiteur, std::int64_t mandat, const QString& titulaire,
                                                 const QString& iban, const QString& bic) {
    auto& c = Main().MyConnection();
    if (mandat <= 0) {
        nouveauMandat(debiteur, titulaire, iban, bic);
        return;
    }
    // A mandate in force is never touched; an "N" row takes the new details in place; a revoked or
    // lapsed one is followed by a new "N" row. Compared under lock, so that details another user
    // entered meanwhile are not taken for a change.
    auto m = db::OpenStatement(c, QStringLiteral("SELECT ETAT, COALESCE(IBAN, ''), COALESCE(BIC, ''), COALESCE(TITULAIRE_COMPTE, '') "
                                                 "FROM MANDATS_SEPA WHERE MANDAT_SEPA_ID = :m FOR UPDATE"),
                               {{QStringLiteral("m"), I(mandat)}});
    // The row has gone: nothing is created in its place.
    if (m->IsEmpty()) return;
    const QString etat = m->Fields(0).AsString();
    if (etat != QLatin1String("N") && etat != QLatin1String("R") && etat != QLatin1String("C")) return;
    // An empty value from the file is not a difference: with the same IBAN and holder and no BIC,
    // the mandate stays as it is. The stored IBAN is normalised first, as the file's was when
    // read, so that its written form alone doesn't count as a change.
    const bool change = (!iban.isEmpty() && NormaliserIdentifiantBancaire(m->Fields(1).AsString()) != iban) || (!bic.isEmpty() && m->Fields(2).AsString() != bic) ||
                        (!titulaire.isEmpty() && m->Fields(3).AsString() != titulaire);
    if (!change) return;
    if (etat == QLatin1String("N"))
        db::Run(c, QStringLiteral("UPDATE MANDATS_SEPA SET DATE_MANDAT_SEPA = :j, DATE_MAJ = :j, TITULAIRE_COMPTE = :t, IBAN = :i, "
                                  "BIC = :b WHERE MANDAT_SEPA_ID = :m"),
                {{QStringLiteral("j"), Contexte().dateTravail}, {QStringLiteral("t"), titulaire}, {QStringLiteral("i"), iban},
                 {QStringLiteral("b"), bic}, {QStringLiteral("m"), I(mandat)}});
    else
        nouveauMandat(debiteur, titulaire, iban, bic);
}

// The bank part of an update: takes only the persons marked "M" by ReceptionXML and leaves their
// names and addresses alone. Debtor 0 is excluded since it stands for pupils without a payer.
void TdmAssistRecepResponsables::mettreAJourMandats(const QString& etablissement) {
    auto& c = Main().MyConnection();
    auto w = db::OpenStatement(c, QStringLiteral("SELECT DEBITEUR_ID, COALESCE(TITULAIRE_COMPTE, ''), COALESCE(IBAN, ''), "
                                                 "COALESCE(BIC, '') FROM W_RESPONSABLES WHERE CONNEXION = CONNECTION_ID() AND "
                                                 "MAJ_IBAN_BIC = 'M' AND DEBITEUR_ID <> 0"));
    for (w->First(); !w->Eof(); w->Next()) {
        const std::int64_t d = w->Fields(0).AsLargeInt();
        // The debtor read again under lock: one deleted or moved meanwhile is left alone, and its
        // current mandate is the one of now.
        auto deb = db::OpenStatement(c, QStringLiteral("SELECT MANDAT_SEPA_ID FROM DEBITEURS WHERE DEBITEUR_ID = :d AND "
                                                       "ETABLISSEMENT_ID = :e FOR UPDATE"),
                                     {{QStringLiteral("d"), I(d)}, {QStringLiteral("e"), etablissement}});
        if (deb->IsEmpty()) continue;
        // A NULL link becomes 0, which appliquerBanque takes as "no mandate yet".
        appliquerBanque(d, deb->Fields(0).IsNull() ? 0 : deb->Fields(0).AsLargeInt(), w->Fields(1).AsString().trimmed(),
                        w->Fields(2).AsString().trimmed(), w->Fields(3).AsString().trimmed());
    }
}

// Gives the debtor of a pupil and the details of that debtor's current mandate. 0 means the number
// is unknown in the establishment. The mandate is an outer join, so a debtor without one still
// returns its id, with both texts empty.
std::int64_t TdmAssistRecepResponsables::LireBanqueEleve(const QString& numero, const QString& etablissement, QString& iban,
                                                         QString& bic) {
    // Cleared first, so that a caller whose pupil isn't found doesn't keep earlier values.
    iban.clear();
    bic.clear();
    auto q = db::OpenStatement(Main().MyConnection(),
                               QStringLiteral("SELECT D.DEBITEUR_ID, COALESCE(M.IBAN, ''), COALESCE(M.BIC, '') FROM ELEVES EL JOIN "
                                              "DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID LEFT JOIN MANDATS_SEPA M ON "
                                              "M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID WHERE EL.ETABLISSEMENT_ID = :e AND EL.NUMERO = :n"),
                               {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), numero}});
    if (q->IsEmpty()) return 0;
    iban = NormaliserIdentifiantBancaire(q->Fields(1).AsString());
    bic = q->Fields(2).AsString().trimmed();
    return q->Fields(0).AsLargeInt();
}

// Uses the same join and mark as LignesChangementsBancaires, so it answers true exactly when that
// list has rows. Executer empties the work tables, so after it both find nothing.
bool TdmAssistRecepResponsables::ExisteChangementsBancaires() {
    return db::Exists(Main().MyConnection(),
                      QStringLiteral("SELECT 1 FROM W_ELEVES E JOIN W_RESPONSABLES R ON R.CONNEXION = E.CONNEXION AND R.DEBITEUR_ID = "
                                     "E.DEBITEUR_ID WHERE E.CONNEXION = CONNECTION_ID() AND R.MAJ_IBAN_BIC = 'M'"));
}

// One line per pupil, so a payer with two pupils appears twice with the same old and new details.
std::vector<LigneBancaire> TdmAssistRecepResponsables::LignesChangementsBancaires() {
    auto q = db::OpenStatement(
        Main().MyConnection(),
        QStringLiteral("SELECT DISTINCT UPPER(COALESCE(R.NOM, '')), COALESCE(R.PRENOM, ''), E.NUMERO, UPPER(COALESCE(E.NOM, '')), "
                       "COALESCE(E.PRENOM, ''), COALESCE(R.ANC_IBAN, ''), COALESCE(R.ANC_BIC, ''), COALESCE(R.IBAN, ''), "
                       "COALESCE(R.BIC, ''), E.ELEVE_ID FROM W_RESPONSABLES R JOIN W_ELEVES E ON E.CONNEXION = R.CONNEXION AND "
                       "E.DEBITEUR_ID = R.DEBITEUR_ID WHERE R.CONNEXION = CONNECTION_ID() AND R.MAJ_IBAN_BIC = 'M' ORDER BY 1, 2, 4, "
                       "5, 3"));
    std::vector<LigneBancaire> r;
    for (q->First(); !q->Eof(); q->Next()) {
        const auto t = [&](int i) { return q->Fields(i).AsString(); };
        // The pupil reads as "00123 - NOM Prénom"; the trim removes the space left when one of the
        // two names is empty.
        r.push_back({(t(0) + QLatin1Char(' ') + t(1)).trimmed(), t(2) + QStringLiteral(" - ") + (t(3) + QLatin1Char(' ') + t(4)).trimmed(),
                     t(5), t(6), t(7), t(8)});
    }
    return r;
}

// Returns the id of the category with this code in the establishment, and creates it when there is
// none. The code is the key and the label follows the file: if two pupils bring "B1" with
// different labels, there is one category and the label handled last stays. A category made here
// is not a default one, so completerTarifs may remove it once unused.
int TdmAssistRecepResponsables::obtenirCategorie(const QString& code, const QString& libelle, const QString& etablissement) {
    auto& c = Main().MyConnection();
    auto q = db::OpenStatement(c, QStringLiteral("SELECT CATEGORIE_REVENU_ID, LIBELLE FROM CATEGORIES_REVENUS WHERE ETABLISSEMENT_ID "
                                                 "= :e AND CODE = :c FOR UPDATE"),
                               {{QStringLiteral("e"), etablissement}, {QStringLiteral("c"), code}});
    if (q->IsEmpty()) {
        const int id = static_cast<int>(Main().GetNewId());
        db::Run(c, QStringLiteral("INSERT INTO CATEGORIES_REVENUS (CATEGORIE_REVENU_ID, CODE, LIBELLE, ETABLISSEMENT_ID, DEFAUT) "
                                  "VALUES (:id, :c, :l, :e, 'N')"),
                {{QStringLiteral("id"), id}, {QStringLiteral("c"), code}, {QStringLiteral("l"), libelle},
                 {QStringLiteral("e"), etablissement}});
        return id;
    }
    const int id = q->Fields(0).AsInteger();
    if (q->Fields(1).AsString() != libelle)
        db::Run(c, QStringLiteral("UPDATE CATEGORIES_REVENUS SET LIBELLE = :l WHERE CATEGORIE_REVENU_ID = :id"),
                {{QStringLiteral("l"), libelle}, {QStringLiteral("id"), id}});
    return id;
}

// Applies the work rows in one transaction and tells whether the establishment had debtors
// beforehand. An update with categories changes just the marked categories and mandates; any other
// call replaces the establishment's pupils and creates or refreshes the debtors. Both ways end by
// emptying the work tables, so a second call needs a new reading.
bool TdmAssistRecepResponsables::Executer(const QString& etablissement, bool categories, bool miseAJour) {
    auto& c = Main().MyConnection();
    try {
        TransactionGuard trans(Main());
        // The establishment's row under lock: two receptions of one establishment queue.
        db::Run(c, QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e FOR UPDATE"),
                {{QStringLiteral("e"), etablissement}});
        // Read before the debtors are written; later, the new ones would make it true even at a
        // first reception.
        const bool avaitDebiteurs = db::Exists(c, QStringLiteral("SELECT 1 FROM DEBITEURS WHERE ETABLISSEMENT_ID = :e"),
                                               {{QStringLiteral("e"), etablissement}});
        if (miseAJour && categories) {
            // Categories come before tariffs, because completerTarifs works from the categories
            // the pupils have at that moment. This branch returns without changing
            // DATE_RECEPT_DEB.
            mettreAJourCategories(etablissement);
            mettreAJourMandats(etablissement);
            completerTarifs(etablissement);
            viderTravail();
            trans.Commit();
            return avaitDebiteurs;
        }
        // All the pupils go before the new ones are inserted, or their numbers would clash with
        // those already stored. An update without categories comes this way too.
        db::Run(c, QStringLiteral("DELETE FROM ELEVES WHERE ETABLISSEMENT_ID = :e"), {{QStringLiteral("e"), etablissement}});
        auto r = db::OpenStatement(c, QStringLiteral("SELECT DEBITEUR_ID, NOM, PRENOM, ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE, "
                                                     "TITULAIRE_COMPTE, COALESCE(IBAN, ''), COALESCE(BIC, ''), MANDAT_SEPA_ID, "
                                                     "DOMICILIATION, COMMENTAIRE FROM W_RESPONSABLES WHERE CONNEXION = "
                                                     "CONNECTION_ID() AND DEBITEUR_ID <> 0"));
        for (r->First(); !r->Eof(); r->Next()) {
            const std::int64_t d = r->Fields(0).AsLargeInt();
            const auto t = [&](int i) { return r->Fields(i).IsNull() ? QString() : r->Fields(i).AsString(); };
            const QString iban = t(8).trimmed(), bic = t(9).trimmed();
            db::NamedValues v{{QStringLiteral("d"), I(d)}, {QStringLiteral("nom"), t(1)}, {QStringLiteral("p"), t(2)},
                              {QStringLiteral("a1"), t(3)}, {QStringLiteral("a2"), t(4)}, {QStringLiteral("cp"), t(5)},
                              {QStringLiteral("v"), t(6)}, {QStringLiteral("com"), t(12)},
                              {QStringLiteral("j"), Contexte().dateTravail}};
            // Kept apart from the other values because the UPDATE below names these two columns
            // only when the bank details may change; the parameters have to match the text of the
            // statement.
            const db::NamedValues banque{{QStringLiteral("tit"), t(7)}, {QStringLiteral("dom"), t(11)}};
            // ReceptionXML gave either the id of an existing debtor or a new one, so whether the
            // row exists decides between update and insert.
            auto existant = db::OpenStatement(c, QStringLiteral("SELECT OK_POUR_PRELEVER, MANDAT_SEPA_ID FROM DEBITEURS WHERE "
                                                                 "DEBITEUR_ID = :d FOR UPDATE"),
                                              {{QStringLiteral("d"), I(d)}});
            if (!existant->IsEmpty()) {
                // The bank details are kept when the file has no IBAN, or when OK_POUR_PRELEVER is
                // "O". Name, address and comment are refreshed in both cases.
                const bool garde = iban.isEmpty() || existant->Fields(0).AsString() == QLatin1String("O");
                db::NamedValues u = v;
                if (!garde) u.insert(u.end(), banque.begin(), banque.end());
                db::Run(c, QStringLiteral("UPDATE DEBITEURS SET NOM = :nom, PRENOM = :p, ADRESSE_1 = :a1, ADRESSE_2 = :a2, "
                                          "CODE_POSTAL = :cp, VILLE = :v, COMMENTAIRE = :com, DATE_MAJ = :j") +
                               (garde ? QString() : QStringLiteral(", TITULAIRE_COMPTE = :tit, DOMICILIATION = :dom")) +
                               QStringLiteral(" WHERE DEBITEUR_ID = :d"),
                        u);
                if (garde) continue;
                // The debtor's mandate as it stands now, not as read with the file.
                appliquerBanque(d, existant->Fields(1).IsNull() ? 0 : existant->Fields(1).AsLargeInt(), t(7), iban, bic);
            } else {
                db::NamedValues n = v;
                n.insert(n.end(), banque.begin(), banque.end());
                n.push_back({QStringLiteral("e"), etablissement});
                n.push_back({QStringLiteral("num"), NumeroAvecLettreCle(
                                                        db::ScalarInteger(c, QStringLiteral("SELECT GEN_ID_DEBITEUR()")), 5)});
                db::Run(c, QStringLiteral("INSERT INTO DEBITEURS (DEBITEUR_ID, NUMERO, NOM, PRENOM, ADRESSE_1, ADRESSE_2, CODE_POSTAL, "
                                          "VILLE, TITULAIRE_COMPTE, DOMICILIATION, COMMENTAIRE, ETABLISSEMENT_ID, OK_POUR_PRELEVER, "
                                          "DATE_MAJ) VALUES (:d, :num, :nom, :p, :a1, :a2, :cp, :v, :tit, :dom, :com, :e, 'N', :j)"),
                        n);
                // Either value is enough to open a mandate; a debtor with neither starts without
                // one. OK_POUR_PRELEVER is "N" for every debtor inserted here.
                if (!iban.isEmpty() || !bic.isEmpty()) nouveauMandat(d, t(7), iban, bic);
            }
        }
        // Used for the pupils marked "I", and for all of them when categories aren't managed. With
        // several defaults the lowest id is taken.
        const int defaut = static_cast<int>(db::ScalarInteger(c, QStringLiteral("SELECT CATEGORIE_REVENU_ID FROM CATEGORIES_REVENUS "
                                                                                  "WHERE DEFAUT = 'O' ORDER BY CATEGORIE_REVENU_ID LIMIT 1")));
        // Pupils under debtor 0 are left out: those whose payer has no name show in the listings
        // but don't reach ELEVES.
        auto e = db::OpenStatement(c, QStringLiteral("SELECT ELEVE_ID, DEBITEUR_ID, NOM, PRENOM, QUALITE_ELEVE_ID, NUMERO, "
                                                     "COALESCE(MAJ_CODE_CATEGORIE, ''), COALESCE(NV_CODE_CATEGORIE, ''), "
                                                     "COALESCE(LIB_CATEGORIE, '') FROM W_ELEVES WHERE CONNEXION = CONNECTION_ID() "
                                                     "AND DEBITEUR_ID <> 0"));
        for (e->First(); !e->Eof(); e->Next()) {
            const QString qualite = e->Fields(4).AsString().trimmed();
            // For example, a pupil with code "B1" and its label goes through obtenirCategorie,
            // while one with the code but no label is marked "I" and gets the default.
            const int categorie = !categories || e->Fields(6).AsString() == QLatin1String("I")
                                      ? defaut
                                      : obtenirCategorie(e->Fields(7).AsString(), e->Fields(8).AsString(), etablissement);
            try {
                db::Run(c, QStringLiteral("INSERT INTO ELEVES (ELEVE_ID, DEBITEUR_ID, NOM, PRENOM, QUALITE_ELEVE_ID, NUMERO, "
                                          "ETABLISSEMENT_ID, CATEGORIE_REVENU_ID) VALUES (:id, :d, :nom, :p, :q, :n, :e, :c)"),
                        {{QStringLiteral("id"), I(e->Fields(0).AsLargeInt())}, {QStringLiteral("d"), I(e->Fields(1).AsLargeInt())},
                         {QStringLiteral("nom"), e->Fields(2).AsString()}, {QStringLiteral("p"), e->Fields(3).AsString()},
                         {QStringLiteral("q"), qualite == QLatin1String("I") ? db::Value() : db::Value(qualite)},
                         {QStringLiteral("n"), e->Fields(5).AsString()}, {QStringLiteral("e"), etablissement},
                         {QStringLiteral("c"), categorie}});
            } catch (const db::DbDuplicateKey&) {
                // Turns the database's duplicate key error into a message with the pupil's number,
                // so that the user can find it in the file. It leaves through the outer handler,
                // and the whole reception is given up.
                throw EQorError(L("Il existe déjà un élève avec le numéro ") + e->Fields(5).AsString());
            }
        }
        // Debtors left without pupils, direct debits or receipt lines whose mandate was last used more
        // than 14 months ago lose their mandates, and go when nothing of their advances remains.
        {
            // The comparison is strict. With a work date of 10 June 2018 the limit is 9 April
            // 2017: a mandate last used on 8 April passes the test and one used on the 9th
            // doesn't. A mandate with no date of use isn't selected, as NULL is never below a
            // date. This has to run after the pupils are inserted, or the debtors would all seem
            // to have none.
            const QDate limite = Contexte().dateTravail.addMonths(-14).addDays(-1);
            auto o = db::OpenStatement(c, QStringLiteral("SELECT D.DEBITEUR_ID FROM DEBITEURS D WHERE D.ETABLISSEMENT_ID = :e AND NOT "
                                                         "EXISTS (SELECT 1 FROM ELEVES EL WHERE EL.DEBITEUR_ID = D.DEBITEUR_ID) AND NOT "
                                                         "EXISTS (SELECT 1 FROM PRELEVEMENTS P WHERE P.DEBITEUR_ID = D.DEBITEUR_ID) AND NOT "
                                                         "EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE L.DEBITEUR_ID = "
                                                         "D.DEBITEUR_ID) AND EXISTS (SELECT 1 FROM MANDATS_SEPA M WHERE M.DEBITEUR_ID = "
                                                         "D.DEBITEUR_ID AND M.DATE_UTILISATION < :l) FOR UPDATE"),
                                       {{QStringLiteral("e"), etablissement}, {QStringLiteral("l"), limite}});
            std::vector<std::int64_t> obsoletes;
            for (o->First(); !o->Eof(); o->Next()) obsoletes.push_back(o->Fields(0).AsLargeInt());
            if (!obsoletes.empty()) {
                db::NamedValues v;
                // The condition and its bound ids are built once and serve the three statements
                // below.
                const QString in = db::InCondition(QStringLiteral("DEBITEUR_ID"), QStringLiteral("o"), obsoletes, v);
                // The links go first, then the mandates, then the debtors, so that no debtor is
                // left pointing to a deleted mandate.
                db::Run(c, QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = NULL WHERE ") + in, v);
                db::Run(c, QStringLiteral("DELETE FROM MANDATS_SEPA WHERE ") + in, v);
                // Only a debtor whose balance is nil is deleted. With 50 brought forward, 100
                // paid, 120 used and 30 released the result is 0 and the row goes; with 100 used,
                // 20 remain and the debtor stays, without a mandate.
                db::Run(c, QStringLiteral("DELETE FROM DEBITEURS WHERE AVANCES_EX_ANT + VERSE - UTILISE - DEGAGE = 0 AND ") + in, v);
            }
        }
        if (categories) completerTarifs(etablissement);
        // From here TestReceptDeb answers false until the next year starts.
        db::Run(c, QStringLiteral("UPDATE ETABLISSEMENTS SET DATE_RECEPT_DEB = :j WHERE ETABLISSEMENT_ID = :e"),
                {{QStringLiteral("j"), Contexte().dateTravail}, {QStringLiteral("e"), etablissement}});
        viderTravail();
        trans.Commit();
        return avaitDebiteurs;
    } catch (const std::exception& x) {
        // The guard was declared inside the try block, so it is already destroyed when this line
        // runs and the log is written outside its scope. The bare throw passes the same exception
        // on to the caller.
        Main().Log('E', QString::fromUtf8(x.what()), QStringLiteral("TdmAssistRecepResponsables.InsertionResponsables"));
        throw;
    }
}

// Deletes by connection, in the transaction of the caller; Executer calls it just before each of
// its commits.
void TdmAssistRecepResponsables::viderTravail() {
    auto& c = Main().MyConnection();
    db::Run(c, QStringLiteral("DELETE FROM W_ELEVES WHERE CONNEXION = CONNECTION_ID()"));
    db::Run(c, QStringLiteral("DELETE FROM W_RESPONSABLES WHERE CONNEXION = CONNECTION_ID()"));
}

// Makes the tariffs match the pupils: adds one for each pair of regime and category in use, then
// removes the tariffs and categories no pupil uses. It reads ELEVES, so it comes after the pupils
// or their categories are written. Pupils without a regime bring no tariff. The pairs are made
// distinct in an inner query because an id from GEN_ID() beside them would make each pupil's row
// different.
void TdmAssistRecepResponsables::completerTarifs(const QString& etablissement) {
    auto& c = Main().MyConnection();
        // The missing tariffs, still to enter, for every pair the file brings.
        db::Run(c, QStringLiteral("INSERT INTO TARIFS_PRELEVEMENTS (TARIF_PRELEVEMENT_ID, ETABLISSEMENT_ID, QUALITE_ELEVE_ID, "
                                  "CATEGORIE_REVENU_ID, AUTO) SELECT GEN_ID(), :e, P.QUALITE_ELEVE_ID, P.CATEGORIE_REVENU_ID, 'O' "
                                  "FROM (SELECT DISTINCT EL.QUALITE_ELEVE_ID, EL.CATEGORIE_REVENU_ID FROM ELEVES EL WHERE "
                                  "EL.ETABLISSEMENT_ID = :e AND EL.QUALITE_ELEVE_ID IS NOT NULL) P WHERE NOT EXISTS (SELECT 1 "
                                  "FROM TARIFS_PRELEVEMENTS T WHERE T.ETABLISSEMENT_ID = :e AND T.QUALITE_ELEVE_ID = "
                                  "P.QUALITE_ELEVE_ID AND T.CATEGORIE_REVENU_ID = P.CATEGORIE_REVENU_ID)"),
                {{QStringLiteral("e"), etablissement}});
        try {
            // Tariffs of a default category are kept even when no pupil has it. The AUTO flag
            // isn't looked at, so a tariff goes by use alone, however it was made.
            db::Run(c, QStringLiteral("DELETE T FROM TARIFS_PRELEVEMENTS T JOIN CATEGORIES_REVENUS C ON C.CATEGORIE_REVENU_ID = "
                                      "T.CATEGORIE_REVENU_ID AND C.DEFAUT <> 'O' WHERE T.ETABLISSEMENT_ID = :e AND NOT EXISTS "
                                      "(SELECT 1 FROM ELEVES EL WHERE EL.ETABLISSEMENT_ID = :e AND EL.QUALITE_ELEVE_ID = "
                                      "T.QUALITE_ELEVE_ID AND EL.CATEGORIE_REVENU_ID = T.CATEGORIE_REVENU_ID)"),
                    {{QStringLiteral("e"), etablissement}});
            // Has to follow the deletion of the tariffs: a category that still has one is kept, so
            // in the other order an unused category would survive until the next run.
            db::Run(c, QStringLiteral("DELETE C FROM CATEGORIES_REVENUS C WHERE C.ETABLISSEMENT_ID = :e AND C.DEFAUT <> 'O' AND "
                                      "NOT EXISTS (SELECT 1 FROM ELEVES EL WHERE EL.CATEGORIE_REVENU_ID = C.CATEGORIE_REVENU_ID) "
                                      "AND NOT EXISTS (SELECT 1 FROM TARIFS_PRELEVEMENTS T WHERE T.CATEGORIE_REVENU_ID = "
                                      "C.CATEGORIE_REVENU_ID)"),
                    {{QStringLiteral("e"), etablissement}});
        } catch (const db::DbError& x) {
            Main().Log('E', L("LEDR : Erreur à la suppression des catégories non utilisées  - ") + x.text(),
                       QStringLiteral("TdmMain.TestReceptDeb"));
            throw;
        }
}

// The category part of an update: each pupil marked "M" is found by establishment and number and
// gets the category of the file, created or relabelled if needed. The pupil's other columns stay
// as they are.
void TdmAssistRecepResponsables::mettreAJourCategories(const QString& etablissement) {
    auto& c = Main().MyConnection();
    auto w = db::OpenStatement(c, QStringLiteral("SELECT NUMERO, COALESCE(NV_CODE_CATEGORIE, ''), COALESCE(LIB_CATEGORIE, '') FROM "
                                                 "W_ELEVES WHERE CONNEXION = CONNECTION_ID() AND MAJ_CODE_CATEGORIE = 'M'"));
    for (w->First(); !w->Eof(); w->Next())
        db::Run(c, QStringLiteral("UPDATE ELEVES SET CATEGORIE_REVENU_ID = :c WHERE ETABLISSEMENT_ID = :e AND NUMERO = :n"),
                {{QStringLiteral("c"), obtenirCategorie(w->Fields(1).AsString(), w->Fields(2).AsString(), etablissement)},
                 {QStringLiteral("e"), etablissement}, {QStringLiteral("n"), w->Fields(0).AsString()}});
}

// Prepares the printed list of what was read: payer, pupil, regime, new category and old category
// code. With changementsCategorie false, :maj is 0 and the filter lets all the rows through; with
// true, only those marked "M" remain.
std::vector<LigneEdition> TdmAssistRecepResponsables::LignesEdition(bool changementsCategorie) {
    auto q = db::OpenStatement(
        Main().MyConnection(),
        QStringLiteral("SELECT DISTINCT UPPER(COALESCE(R.NOM, '')), COALESCE(R.PRENOM, ''), E.NUMERO, UPPER(COALESCE(E.NOM, '')), "
                       "COALESCE(E.PRENOM, ''), COALESCE(E.QUALITE_ELEVE_ID, ''), COALESCE(Q.LIBELLE_COURT, ''), "
                       "COALESCE(E.NV_CODE_CATEGORIE, ''), COALESCE(E.LIB_CATEGORIE, ''), COALESCE(E.ANC_CODE_CATEGORIE, ''), "
                       "E.ELEVE_ID FROM W_RESPONSABLES R JOIN W_ELEVES E ON E.CONNEXION = R.CONNEXION AND E.DEBITEUR_ID = "
                       "R.DEBITEUR_ID LEFT JOIN QUALITES_ELEVES Q ON Q.QUALITE_ELEVE_ID = E.QUALITE_ELEVE_ID WHERE R.CONNEXION = "
                       "CONNECTION_ID() AND (:maj = 0 OR E.MAJ_CODE_CATEGORIE = 'M') ORDER BY 1, 2, 4, 5, 3"),
        {{QStringLiteral("maj"), changementsCategorie ? 1 : 0}});
    std::vector<LigneEdition> r;
    for (q->First(); !q->Eof(); q->Next()) {
        const auto t = [&](int i) { return q->Fields(i).AsString(); };
        const QString responsable = (t(0) + QLatin1Char(' ') + t(1)).trimmed();
        // "(*)" stands for a payer with neither name nor first name, which is how a pupil without
        // a payer shows in the list.
        r.push_back({responsable.isEmpty() ? QStringLiteral("(*)") : responsable,
                     t(2) + QStringLiteral(" - ") + (t(3) + QLatin1Char(' ') + t(4)).trimmed(),
                     t(5).trimmed() + QStringLiteral(" - ") + t(6), t(7) + QStringLiteral(" - ") + t(8), t(9)});
    }
    return r;
}

// Uses the mark alone, without the join to the payers. Like the listing it announces, it has to be
// asked before Executer empties the work tables.
bool TdmAssistRecepResponsables::ExisteChangementsCategorie() {
    return db::Exists(Main().MyConnection(),
                      QStringLiteral("SELECT 1 FROM W_ELEVES WHERE CONNEXION = CONNECTION_ID() AND MAJ_CODE_CATEGORIE = 'M'"));
}

}  // namespace qor::ledrin::direct_debits::import
