// Reading the sources of the receivable reception. Every value reaches the server bound; the dBase
// files are read where they lie and never written.
#include "ledrin/receivables/reception/receivable_reception.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/transfers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_files.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::receivables_reception {

namespace {

// Literals holding accents go through here so their UTF-8 bytes decode correctly; QLatin1String
// would turn each accented letter into two wrong characters.
QString L(const char* s) { return QString::fromUtf8(s); }

// Strips trailing spaces only, so leading blanks survive. Callers that need both ends clean use
// trimmed() instead.
QString rtrim(QString s) {
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

// An empty text is refused, so a caller that gets true has at least one digit to convert. Signs,
// spaces and decimal points also give false.
bool chiffres(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}

// Strict reading of an integer field: surrounding blanks are accepted, and anything else that is
// not a digit throws with the field name and the offending text. " 12 " gives 12, while "" and
// "-3" throw, so a blank field never passes silently as 0.
int entier(const QString& texte, const char* champ) {
    const QString t = texte.trimmed();
    if (!chiffres(t)) throw EQorError(QStringLiteral("Valeur non numérique dans le champ %1 : « %2 »").arg(QLatin1String(champ), t));
    return t.toInt();
}

// A field of a dBase file by name; -1 when the file has none (and `requis` is false).
int champ(const dbf::DbfTable& t, const char* nom, bool requis, const QString& fichier) {
    // The returned index is the column position used for every later read of the table, so names
    // are resolved once per file and not once per row.
    const int i = t.FieldIndex(QString::fromLatin1(nom));
    if (i < 0 && requis)
        throw EQorError(QStringLiteral("Le champ %1 est absent du fichier %2.").arg(QLatin1String(nom), fichier));
    return i;
}

// Characters `debut` to `fin` (from 1) of a text.
QString car(const QString& t, int debut, int fin) { return t.mid(debut - 1, fin - debut + 1); }

// The 23 letters a trip number may end with, in the order they are given; I, O and Q are left out.
// LettreVoyageSuivante uses both the order and the length, so a change here alters the sequence
// and the limit per prefix.
const QString kLettresVoyage = QStringLiteral("ABCDEFGHJKLMNPRSTUVWXYZ");

}  // namespace

// Lower-case plural wording for each kind of reception, and an empty string for a value outside
// the five known ones.
QString LibelleGenre(int genre) {
    switch (genre) {
        case Eleves: return L("élèves");
        case Recettes: return L("recettes");
        case Reversements: return L("reversements");
        case RecettesExternes: return L("recettes externes");
        case Memoires: return L("recettes mémoires");
        default: return {};
    }
}

TdmAssistRecepCreance::TdmAssistRecepCreance(TdmMain& dm, const SessionContext& ctx) : TdmReceptions(dm, ctx) {}

// Returns the message to show when the folder can't be used, or an empty string when it can. The
// folder test comes first, so the file search runs only on a directory that exists.
QString TdmAssistRecepCreance::ControlerDossier(const QString& dossier) const {
    if (dossier.trimmed().isEmpty() || !QFileInfo(dossier.trimmed()).isDir()) return Main().GetMessageTexte(206);
    // Both files are needed: FMEDK.DBF gives the establishment and lot number, FME.DBF the
    // receivables themselves. The search ignores case, so "fme.dbf" is found too.
    if (dbf::FindFileNoCase(dossier.trimmed(), QStringLiteral("FMEDK.DBF")).isEmpty() ||
        dbf::FindFileNoCase(dossier.trimmed(), QStringLiteral("FME.DBF")).isEmpty())
        return Main().GetMessageTexte(235);
    return {};
}

// Builds a number by plain concatenation: two year digits, "C", the establishment's letter, the
// origin digit, the middle part and the last part. No part is padded or checked here, so callers
// must pad the middle themselves. For example "2024", "A", "2", "0012005", "0" gives
// "24CA200120050".
QString TdmAssistRecepCreance::ConstruireNumero(const QString& annee, const QString& lettre, const QString& partie4,
                                                const QString& milieu, const QString& dernier) {
    // Taking the right two characters lets callers pass either "2024" or "24".
    return annee.right(2) + QLatin1Char('C') + lettre + partie4 + milieu + dernier;
}

// An establishment without an entry gets one space and not an empty text, which keeps the later
// characters of the number in their places.
QString TdmAssistRecepCreance::LettreEncaissementsEtab(const QString& etablissement) const {
    const auto it = lettres_.find(etablissement);
    return it == lettres_.end() ? QStringLiteral(" ") : rtrim(it->second);
}

// Gives the final letter of a trip number, unique among the stored numbers with this prefix and
// those already built in the current reading. The choice is remembered in lettresLecture_, because
// the new receivables are not in the table yet and a second pupil row with the same prefix would
// otherwise get the same letter. lectureCreancesEleves must clear that memory before each reading.
QString TdmAssistRecepCreance::LettreVoyageSuivante(const QString& prefixe) {
    // Letters already stored for the prefix, and those given earlier in this reading.
    QString prises = lettresLecture_[prefixe.toUpper()];
    // Both sides are upper-cased so stored numbers match whatever their case. Only rows with a
    // filled NATURE count, the field chargerEleves sets for trips. The ascending order matters:
    // the last row read supplies the letter from which the series goes on.
    auto q = db::OpenStatement(Main().MyConnection(),
                               QStringLiteral("SELECT NUMERO FROM CREANCES WHERE UPPER(NUMERO) LIKE :p ESCAPE '!' "
                                              "AND NATURE IS NOT NULL AND NATURE <> '' ORDER BY NUMERO"),
                               {{QStringLiteral("p"), db::LikePattern(prefixe.toUpper(), db::LikeMatch::StartsWith)}});
    QChar derniere;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString n = q->Fields(0).AsString();
        // A number equal to the prefix has no letter after it and must be skipped, since at()
        // would read past its end.
        if (n.size() > prefixe.size()) {
            const QChar c = n.at(prefixe.size()).toUpper();
            // Each letter is added once and only if it belongs to the series, so the length of
            // prises is a true count of used letters for the exhaustion test below.
            if (!prises.contains(c) && kLettresVoyage.contains(c)) prises += c;
            derniere = c;  // of the greatest number
        }
    }
    // Letters given in this reading come after the stored ones, so the latest of them takes over
    // as the starting point.
    if (!lettresLecture_[prefixe.toUpper()].isEmpty()) derniere = lettresLecture_[prefixe.toUpper()].back();
    // This test must come before the search loop, which would never end if every letter were
    // taken.
    if (prises.size() >= kLettresVoyage.size())
        throw EQorError(QStringLiteral("Les %1 lettres de voyage du numéro %2 sont toutes utilisées : la créance ne peut "
                                       "pas être numérotée.")
                            .arg(kLettresVoyage.size())
                            .arg(prefixe));
    // With no previous letter the index is -1, so the first step lands on "A". A last character
    // outside the series also gives -1 through indexOf and restarts the same way.
    int i = derniere.isNull() ? -1 : static_cast<int>(kLettresVoyage.indexOf(derniere));
    // The letter after the last one given, the series starting again at "A"; never one already taken.
    for (;;) {
        // The modulo wraps from "Z" to "A". If A, B and Z are taken and Z is the last, the search
        // tries A, then B, and returns C.
        i = (i + 1) % static_cast<int>(kLettresVoyage.size());
        if (!prises.contains(kLettresVoyage.at(i))) break;
    }
    // Recorded before returning, so the next call for this prefix starts after this letter.
    lettresLecture_[prefixe.toUpper()] += kLettresVoyage.at(i);
    return QString(kLettresVoyage.at(i));
}

// Gives the seven-digit counter part of an external revenue number. It combines the last stored
// number with the counter of the current reading, since numbers built earlier in the reading are
// not yet in the table. The reading must set compteurRecExt_ to -1 before the first call.
int TdmAssistRecepCreance::NumeroSuivantRecetteExterne() {
    // The latest row by CREANCE_ID is taken, not the greatest number.
    const QString dernier = db::ScalarString(
        Main().MyConnection(),
        QStringLiteral("SELECT NUMERO FROM CREANCES WHERE ORIGINE = '4' AND EXERCICE >= 2014 ORDER BY CREANCE_ID DESC LIMIT 1"));
    // Characters 6 to 12 are the middle part as ConstruireNumero lays it out: two year digits,
    // "C", a one-character letter and the origin digit come before it. "24CA400001230" gives
    // "0000123".
    const QString milieu = car(dernier, 6, 12);
    // With no earlier receivable, or a middle part that is not all digits, the count starts at 1.
    const int n = chiffres(milieu) ? milieu.toInt() + 1 : 1;
    // With 123 stored, the first call compares 124 with 0 and returns 124; the second compares 124
    // with 125 and returns 125. The table alone would give 124 both times.
    compteurRecExt_ = std::max(n, compteurRecExt_ + 1);
    return compteurRecExt_;
}

// Finds the establishment's account with this number, provided its reference account is authorised
// for receivables. The callers take 0 to mean that no usable account was found and put the
// receivable on hold.
std::int64_t TdmAssistRecepCreance::CompteAutorise(const QString& numero, const QString& etablissement) {
    // The 'CREAG' authorisation widens the choice only when the establishment is the agency of the
    // current session; 'CREET' counts for all establishments.
    const bool agence = etablissement == Contexte().agence;
    return db::ScalarInteger(
        Main().MyConnection(),
        QStringLiteral("SELECT G.COMPTE_CG_ID FROM COMPTES_CG G JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = "
                       "G.COMPTE_REFERENCE_ID WHERE G.ETABLISSEMENT_ID = :e AND G.NUMERO = :n AND (A.AUTORISATION_ID = "
                       "'CREET' OR (:agence = 1 AND A.AUTORISATION_ID = 'CREAG')) LIMIT 1"),
        {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), rtrim(numero).trimmed()}, {QStringLiteral("agence"), agence ? 1 : 0}});
}

// Tells whether an account falls under a reference account with the 'FRSCO' function that the
// establishment actually uses. The LIKE is turned round: the received number must begin with the
// reference number, so a reference 4112 covers a received 411201.
bool TdmAssistRecepCreance::CompteFraisScolaires(const QString& numero, const QString& etablissement) {
    return db::Exists(Main().MyConnection(),
                      QStringLiteral("SELECT 1 FROM COMPTES_REFERENCES_PLAN R JOIN FONCTION_COMPTE F ON "
                                     "F.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'FRSCO' "
                                     "WHERE :n LIKE CONCAT(R.NUMERO, '%') AND EXISTS (SELECT 1 FROM COMPTES_CG G WHERE "
                                     "G.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID AND G.ETABLISSEMENT_ID = :e)"),
                      {{QStringLiteral("n"), numero.trimmed()}, {QStringLiteral("e"), etablissement}});
}

// Replaces a supporting establishment by its attached one when that one is flagged both TYPE_SRH
// and COMPTA_GENE. Without such a row the establishment itself comes back, so the result can be
// used directly.
QString TdmAssistRecepCreance::EtablissementSRH(const QString& etablissement) {
    const QString annexe = db::ScalarString(
        Main().MyConnection(),
        QStringLiteral("SELECT S.SACD_ID FROM SACD_SUPPORTS S JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = S.SACD_ID "
                       "WHERE S.SUPPORT_ID = :e AND A.TYPE_SRH = 'O' AND A.COMPTA_GENE = 'O' LIMIT 1"),
        {{QStringLiteral("e"), etablissement}});
    return annexe.isEmpty() ? etablissement : annexe;
}

// Looks at receivables already stored, whereas ContientCreanceEnAttente looks at the list just
// read.
bool TdmAssistRecepCreance::ExisteCreancesEnAttente(const QString& etablissement, const QString& origine) {
    return db::Exists(Main().MyConnection(),
                      QStringLiteral("SELECT 1 FROM CREANCES WHERE ETABLISSEMENT_ID = :e AND ORIGINE = :o AND "
                                     "EN_ATTENTE = 'O' LIMIT 1"),
                      {{QStringLiteral("e"), etablissement}, {QStringLiteral("o"), origine}});
}

// Depends on the flags chargerEleves sets, so it is meaningful only after a pupil reading; other
// kinds give false without looking at the list.
bool TdmAssistRecepCreance::ExisteAutresElementsFinanciers(int genre) const {
    if (genre != Eleves) return false;
    for (const auto& e : liste_)
        if (e.AutreElementFinancier) return true;
    return false;
}

// Works for all kinds of reading, as each loader sets EnAttente; an empty list gives false.
bool TdmAssistRecepCreance::ContientCreanceEnAttente() const {
    for (const auto& e : liste_)
        if (e.Creance.EnAttente) return true;
    return false;
}

// Returns the reminder only for a pupil list whose establishment uses online payment, and
// otherwise an empty string. The first entry stands for the whole list, and the test for an empty
// list must stay ahead of front().
QString TdmAssistRecepCreance::MessageTelepaiement(int genre) const {
    if (genre != Eleves || liste_.empty() || !MainQueries(Main()).ExisteTelepaiement(liste_.front().Creance.EtablissementID))
        return {};
    return QString::fromUtf8("Vous devez transférer les créances vers le télépaiement.");
}

// ---- pupils ----

LectureEleves TdmAssistRecepCreance::lectureCreancesEleves(const QString& dossier, const QStringList& etablissements) {
    // Both the list and the letters given for trips restart here; leftover letters from an
    // abandoned reading would otherwise leave gaps in the trip numbers.
    liste_.clear();
    lettresLecture_.clear();
    LectureEleves r;
    try {
        const QString cheminDk = dbf::FindFileNoCase(dossier.trimmed(), QStringLiteral("FMEDK.DBF"));
        const QString cheminFme = dbf::FindFileNoCase(dossier.trimmed(), QStringLiteral("FME.DBF"));
        // The files are looked up again because they may have gone since ControlerDossier accepted
        // the folder.
        if (cheminDk.isEmpty() || cheminFme.isEmpty()) throw EQorError(Main().GetMessageTexte(235));
        const auto dk = dbf::DbfTable::Open(cheminDk);
        const int dkEta = champ(*dk, "FMEETA", true, QStringLiteral("FMEDK.DBF"));
        const int dkNo = champ(*dk, "FMENOTR", true, QStringLiteral("FMEDK.DBF"));
        // Rows marked deleted remain physically in a dBase file, so the first live row has to be
        // searched for; record 0 may be a deleted one.
        int premier = 0;
        while (premier < dk->RecordCount() && dk->IsDeleted(premier)) ++premier;
        if (premier >= dk->RecordCount()) throw EQorError(QStringLiteral("Le fichier FMEDK.DBF ne contient aucune ligne."));
        const QString etaDk = dk->AsString(premier, dkEta).trimmed();
        // The text form is kept beside the integer because the sequence test further down reads
        // characters 4 and 5, and leading zeros would be lost in a number.
        r.numero = dk->AsString(premier, dkNo).trimmed();
        const int numeroLot = entier(r.numero, "FMENOTR");

        const auto fme = dbf::DbfTable::Open(cheminFme);
        const int fEta = champ(*fme, "FMEETA", true, QStringLiteral("FME.DBF"));
        // Optional column: a file without FMEVOYA is simply treated as not being a trip file.
        const int fVoya = champ(*fme, "FMEVOYA", false, QStringLiteral("FME.DBF"));
        int ligne = 0;
        while (ligne < fme->RecordCount() && fme->IsDeleted(ligne)) ++ligne;
        // An FME.DBF with no live row is not an error here. It leaves the establishment empty and
        // ends in the warning about a reception without receivables.
        const bool vide = ligne >= fme->RecordCount();
        r.etablissement = vide ? QString() : fme->AsString(ligne, fEta).trimmed();
        // The first live row decides for the whole file whether it holds a trip, and chargerEleves
        // then treats all rows alike.
        const bool voyage = !vide && fVoya >= 0 && !fme->AsString(ligne, fVoya).trimmed().isEmpty();
        // Trip receivables stay with the establishment of the file; ordinary ones go to its
        // attached establishment when EtablissementSRH finds one. cible_ is what the reception
        // check and chargerEleves use from here on.
        cible_ = voyage || r.etablissement.isEmpty() ? r.etablissement : EtablissementSRH(r.etablissement);
        annexe_ = cible_ != r.etablissement;

        // The entries of the list start with the establishment code, so only their first 8
        // characters are compared. If several match, the last one is kept.
        for (int i = 0; i < etablissements.size(); ++i)
            if (!etaDk.isEmpty() && etablissements.at(i).left(8) == etaDk) r.index = i;
        // The two files must name the same establishment and it must be among those offered. A
        // refusal is a warning and a return before r.ok is set, not an exception.
        if (r.etablissement != etaDk || r.index < 0) {
            Avertir(r.etablissement.isEmpty() ? L("Cette réception de créances ne comporte aucune créance.")
                                              : Main().GetMessageTexte(19));
            return r;
        }
        // Asks whether a lot number was already received for cible_. It serves twice: to refuse
        // this lot again, and to see whether the one before it was taken.
        auto reception = [&](int numero) {
            return db::Exists(Main().MyConnection(),
                              QStringLiteral("SELECT 1 FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :e AND ORIGINE = 'CE' "
                                             "AND NUMERO = :n"),
                              {{QStringLiteral("e"), cible_}, {QStringLiteral("n"), numero}});
        };
        if (reception(numeroLot)) {
            Avertir(Main().GetMessageTexte(22));
            return r;
        }
        // Characters 4 and 5 are read as the rank of the lot. For "24002" the rank is 2, so lot
        // 24001 is looked for and the user is asked to confirm if it is missing. Rank 1 has no
        // predecessor, and a number too short to hold a rank skips the question.
        const QString rang = car(r.numero, 4, 5);
        if (chiffres(rang) && rang.toInt() >= 2 && !reception(numeroLot - 1) &&
            !Confirmer(L("Il se peut que vous n'ayez pas réceptionné le fichier précédent. Voulez-vous continuer la "
                         "réception ?")))
            return r;
        // The whole file, row by row, before it is read: the receivables of one establishment (a trip's
        // set may gather several), their amounts readable and within the year's decimals, their texts
        // without control characters.
        {
            std::vector<ChampJeu> champs;
            // Only columns present in the file are put up for checking, since several are
            // optional; a missing required one is reported by chargerEleves.
            const auto ajouter = [&](const char* nom, UsageChamp usage) {
                if (fme->FieldIndex(QString::fromLatin1(nom)) >= 0)
                    champs.push_back({QString::fromLatin1(nom), '?', 0, 0, usage, {}, {}});
            };
            // An ordinary file is held to a single establishment, while for a trip the code is
            // checked only as a value because rows may differ.
            ajouter("FMEETA", voyage ? UsageChamp::Valeur : UsageChamp::Etablissement);
            ajouter("FMEMONT", UsageChamp::Montant);
            for (const char* texte : {"FMEETASCOL", "FMEVOYA", "FMEPAY", "FMENOET", "FMEANEX", "FMETRIM", "FMECL4",
                                      "FMEANSCOL", "FMEREF", "FMEDIV", "FMERESP", "FMEADR1", "FMEADR2", "FMEADR",
                                      "FMECLD", "FMECOM", "FMEDATELIM", "FMENOCT", "FMETYPE"})
                ajouter(texte, UsageChamp::Valeur);
            AttenduJeu attendu = AttenduJeu::DuContexte(Contexte());
            // The rows carry the establishment of the file, so that code is expected and not
            // cible_, which may be the attached one.
            attendu.etablissement = r.etablissement;
            ControlerJeu(QFileInfo(cheminFme).absolutePath(), {{QStringLiteral("FME.DBF"), champs}}, attendu);
        }
        // Loaded only after the check of the whole file, and r.ok is set only once all rows are in
        // the list.
        chargerEleves(cheminFme, voyage);
        r.ok = true;
        return r;
    } catch (const std::exception& e) {
        // Rows loaded before the failure are dropped, so a partial list can't be received. The
        // error is logged and then passed on to the caller.
        liste_.clear();
        Main().Log('E', L("LEDRIN : Erreur lors de la lecture des créances élèves à réceptionner : ") + QString::fromUtf8(e.what()),
                   QStringLiteral("lectureCreancesEleves"));
        throw;
    }
}

// Turns each live row of the file into an entry of liste_. It relies on cible_ being set and
// lettresLecture_ being cleared by lectureCreancesEleves. Any exception leaves a partial list,
// which that caller empties.
void TdmAssistRecepCreance::chargerEleves(const QString& chemin, bool voyage) {
    const auto t = dbf::DbfTable::Open(chemin);
    const QString f = QStringLiteral("FME.DBF");
    // Some columns are required only in certain layouts: FMETRIM only outside trips, and FMEADR
    // only when FMEADR1 is absent. Optional ones get index -1.
    const int cEta = champ(*t, "FMEETA", true, f), cEtaScol = champ(*t, "FMEETASCOL", false, f),
              cVoya = champ(*t, "FMEVOYA", false, f), cPay = champ(*t, "FMEPAY", true, f),
              cNoet = champ(*t, "FMENOET", true, f), cAnex = champ(*t, "FMEANEX", true, f),
              cTrim = champ(*t, "FMETRIM", !voyage, f), cCl4 = champ(*t, "FMECL4", true, f),
              cAnScol = champ(*t, "FMEANSCOL", false, f), cMont = champ(*t, "FMEMONT", true, f),
              cRef = champ(*t, "FMEREF", true, f), cDiv = champ(*t, "FMEDIV", true, f),
              cResp = champ(*t, "FMERESP", true, f), cAdr1 = champ(*t, "FMEADR1", false, f),
              cAdr2 = champ(*t, "FMEADR2", false, f), cAdr = champ(*t, "FMEADR", cAdr1 < 0, f),
              cCld = champ(*t, "FMECLD", true, f), cCom = champ(*t, "FMECOM", true, f),
              cLim = champ(*t, "FMEDATELIM", false, f), cNoct = champ(*t, "FMENOCT", false, f),
              cType = champ(*t, "FMETYPE", true, f);
    // A missing optional column reads as an empty text, so the code below needs no test of its own
    // for most of them.
    auto s = [&](int r, int c) { return c < 0 ? QString() : t->AsString(r, c); };
    // The file gives the year in two digits, so the century comes from the current financial year:
    // with 2024, "20" and "24" make 2024.
    const QString siecle = QString::number(Contexte().anneeExercice).left(2);
    // Results of the account queries are kept per key, as a file has many rows but few distinct
    // accounts; each account is then looked up once.
    std::map<QString, std::int64_t> comptes;
    std::map<QString, bool> fraisScolaires;
    for (int r = 0; r < t->RecordCount(); ++r) {
        if (t->IsDeleted(r)) continue;
        // The reference stays valid only until the next emplace_back, so it must not be kept
        // beyond this row.
        TCreanceAReceptionner& e = liste_.emplace_back();
        TCreance& c = e.Creance;
        const QString eta = s(r, cEta).trimmed();
        // Not trimmed, because the field is cut by position: characters 1 to 18 may serve as an
        // address line and 19 to 20 as the pupil prefix. Removing leading blanks would shift both.
        const QString pay = s(r, cPay);
        QString prefixeEleve = car(pay, 19, 20).trimmed();
        // A blank prefix becomes "10". Pupil 1234 of term 2 in year 24 with letter A then gets the
        // number "24CA11012342".
        if (prefixeEleve.isEmpty()) prefixeEleve = QStringLiteral("10");
        const QString anex = s(r, cAnex).trimmed().right(2);
        c.Origine = QStringLiteral("1");
        // A trip may gather several establishments, so each row keeps its own; other rows all go
        // to cible_.
        c.EtablissementID = voyage ? eta : cible_;
        c.EtabEleve = s(r, cEtaScol).trimmed();
        c.AnneeScolaire = s(r, cAnScol).trimmed();
        c.NumeroEleve = s(r, cNoet).trimmed();
        c.CompteReceptionne = s(r, cCl4).trimmed();
        c.DateCreance = Contexte().dateTravail;
        // Throws when FMEANEX holds anything but digits, which ends the whole reading.
        c.Exercice = entier(siecle + anex, "FMEANEX");
        const QString milieu = prefixeEleve + c.NumeroEleve;
        if (voyage) {
            c.Nature = s(r, cVoya).trimmed();
            // The last part is left empty on purpose: this text is the prefix for which a free
            // letter is sought, and that letter takes the place the term has in ordinary numbers.
            const QString prefixe = ConstruireNumero(anex, LettreEncaissementsEtab(eta), QStringLiteral("1"), milieu, {});
            c.Numero = prefixe + LettreVoyageSuivante(prefixe);
            // No account is looked up for trips, so they start on hold.
            c.EnAttente = true;
        } else {
            const QString trim = s(r, cTrim).trimmed();
            c.TrimestreID = entier(trim, "FMETRIM");
            c.Numero = ConstruireNumero(anex, LettreEncaissementsEtab(cible_), QStringLiteral("1"), milieu, trim);
            const QString cle = c.CompteReceptionne;
            // count() is tested first because operator[] would create an entry of 0, which would
            // look like an account already sought and not found.
            if (!comptes.count(cle)) comptes[cle] = CompteAutorise(cle, cible_);
            e.Version.SetCompteCGID(comptes[cle]);
            // An account that is not authorised doesn't stop the reading; the receivable is taken
            // on hold instead.
            c.EnAttente = comptes[cle] == 0;
        }
        TVersionCreance& v = e.Version;
        // AsCurrency is called only on a numeric column, types N and F; a text column of that name
        // ends the reading with a clear message.
        if (t->Field(cMont).type != 'N' && t->Field(cMont).type != 'F')
            throw EQorError(QStringLiteral("Le champ FMEMONT du fichier FME.DBF doit être numérique."));
        // An empty amount counts as zero and is not an error.
        v.SetMontantTotal(t->IsNull(r, cMont) ? Currency() : t->AsCurrency(r, cMont));
        v.SetReference(s(r, cRef).trimmed().left(30));
        v.SetDivisionEleve(s(r, cDiv).trimmed());
        v.SetDebiteur(s(r, cResp).trimmed().left(40));
        // Two layouts exist: separate FMEADR1 and FMEADR2 columns, or FMEADR with the second line
        // held in the first 18 characters of FMEPAY.
        if (cAdr1 >= 0) {
            v.SetAdresse1(s(r, cAdr1).trimmed());
            v.SetAdresse2(s(r, cAdr2).trimmed());
        } else {
            v.SetAdresse1(s(r, cAdr).trimmed());
            v.SetAdresse2(car(pay, 1, 18).trimmed());
        }
        v.SetCodePostal(s(r, cCld).trimmed());
        v.SetVille(s(r, cCom).trimmed());
        // Without a due date in the file, the working date of the session is used.
        v.SetDatePaiement(cLim >= 0 && !t->IsNull(r, cLim) ? t->AsDate(r, cLim) : Contexte().dateTravail);
        // -1 marks the absence of a recorded number, as in the other loaders; a trip always gets
        // it, even if FMENOCT is filled.
        v.SetConstatation(!voyage && cNoct >= 0 && !t->IsNull(r, cNoct) ? static_cast<int>(t->AsInteger(r, cNoct)) : -1);
        v.SetAnnulee(QStringLiteral("N"));
        v.SetArchive(QStringLiteral("N"));
        v.SetDateVersion(Contexte().dateTravail);
        e.TypeCreance = s(r, cType).trimmed().toUpper();
        if (voyage)
            e.AReceptionner = true;
        else {
            // The key joins account and establishment because the answer depends on both; the
            // separator keeps two different pairs from forming the same text.
            const QString cle = c.CompteReceptionne + QLatin1Char('|') + eta;
            if (!fraisScolaires.count(cle)) fraisScolaires[cle] = CompteFraisScolaires(c.CompteReceptionne, eta);
            // Entries on a school-fee account are preselected. The rest are flagged as other
            // financial elements, which ExisteAutresElementsFinanciers reports.
            e.AReceptionner = fraisScolaires[cle];
            e.AutreElementFinancier = !e.AReceptionner;
        }
    }
}

// ---- budget sources ----

namespace {

// Conditions shared by the budget sources: a validated operation of a general-accounting
// establishment that no reception took yet.
const char* const kOperationsLibres =
    "E.COMPTA_GENE = 'O' AND O.ETAT_ECRITURE = 'OK' AND O.DATE_VALIDATION IS NOT NULL AND O.TRANSFERT_CG_ID IS NULL "
    "AND NOT EXISTS (SELECT 1 FROM CREANCES X WHERE X.OPERATION_BUDGETAIRE_ID = O.OPERATION_BUDGETAIRE_ID)";

}  // namespace

// Reads the budget orders of the given type for several establishments. False means nothing was
// found and the user has been told; a failure empties the list, is logged and is thrown again.
bool TdmAssistRecepCreance::lectureCreancesRecRev(const QString& type, const QStringList& etablissements) {
    liste_.clear();
    try {
        // The values must match the names placed in the text: one :type, then e0, e1 and so on.
        // Two establishments give "IN (:e0, :e1)".
        db::NamedValues valeurs{{QStringLiteral("type"), type}};
        QStringList marques;
        for (int i = 0; i < etablissements.size(); ++i) {
            marques << QStringLiteral(":e%1").arg(i);
            valeurs.push_back({QStringLiteral("e%1").arg(i), etablissements.at(i).left(8).trimmed()});
        }
        // An empty IN () is not valid SQL. IN (NULL) matches no row, so an empty selection ends in
        // the ordinary warning.
        if (marques.isEmpty()) marques << QStringLiteral("NULL");
        auto q = db::OpenStatement(
            Main().MyConnection(),
            QStringLiteral("SELECT O.ETSNUM, O.BORD, O.NORD, O.TRREF, O.OPERATION_BUDGETAIRE_ID, O.MONTANT, "
                           "O.COMPTE_LIAISON_ID, O.FGRSOC, E.LETTRE_ENCAISSEMENTS, O.DATE_VALIDATION, G.NUMERO, O.REFECRIT "
                           "FROM OPERATIONS_BUDGETAIRES O JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = O.ETSNUM "
                           "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = O.COMPTE_LIAISON_ID WHERE O.ECRCOD = :type AND ") +
                QLatin1String(kOperationsLibres) + QStringLiteral(" AND O.ETSNUM IN (") + marques.join(QStringLiteral(", ")) +
                QStringLiteral(") ORDER BY O.ETSNUM, O.REFECRIT"),
            valeurs);
        if (q->IsEmpty()) {
            Avertir(Main().GetMessageTexte(type == QLatin1String("RC") ? 228 : 346));
            return false;
        }
        chargerOrdres(type, *q);
        return true;
    } catch (const std::exception& e) {
        liste_.clear();
        Main().Log('E', L("LEDRIN : Erreur lors de la lecture des recettes/reverseements à réceptionner : ") +
                            QString::fromUtf8(e.what()),
                   QStringLiteral("lectureCreancesRecRev"));
        throw;
    }
}

// Fills liste_ from the rows of the query opened by lectureCreancesRecRev. Each receivable keeps
// its OPERATION_BUDGETAIRE_ID, the link by which the shared conditions later exclude operations
// already taken.
void TdmAssistRecepCreance::chargerOrdres(const QString& type, db::Dataset& q) {
    for (q.First(); !q.Eof(); q.Next()) {
        auto s = [&](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsString(); };
        TCreanceAReceptionner& e = liste_.emplace_back();
        TCreance& c = e.Creance;
        // Kept untrimmed because the slip number is cut from characters 10 to 13 and the order
        // number from 20 to 25.
        const QString refecrit = s("REFECRIT");
        c.Origine = type == QLatin1String("RC") ? QStringLiteral("2") : QStringLiteral("3");
        c.EtablissementID = s("ETSNUM").trimmed();
        // Order 12 on slip 5 gives "0012" and "005", hence "24CA200120050" for letter A in 2024.
        // The padding fills short values with zeros but doesn't cut longer ones.
        c.Numero = ConstruireNumero(QString::number(Contexte().anneeExercice), rtrim(s("LETTRE_ENCAISSEMENTS")), c.Origine,
                                    car(refecrit, 20, 25).trimmed().rightJustified(4, QLatin1Char('0')) +
                                        car(refecrit, 10, 13).trimmed().rightJustified(3, QLatin1Char('0')),
                                    QStringLiteral("0"));
        c.Exercice = Contexte().anneeExercice;
        c.CompteReceptionne = rtrim(s("NUMERO"));
        // The account is sought by its number through the authorisations, not taken from
        // COMPTE_LIAISON_ID, so a linked account without authorisation puts the receivable on
        // hold.
        const std::int64_t compte = CompteAutorise(c.CompteReceptionne, c.EtablissementID);
        c.EnAttente = compte == 0;
        c.DateCreance = Contexte().dateTravail;
        // toInt() gives 0 when the part is blank or not a number, so an unreadable reference
        // doesn't stop the reading.
        c.Ordre = car(refecrit, 20, 25).trimmed().toInt();
        c.Bordereau = car(refecrit, 10, 13).trimmed().toInt();
        c.DateValidation = q.FieldByName(QStringLiteral("DATE_VALIDATION")).AsDate();
        c.OperationBudgetaireID = q.FieldByName(QStringLiteral("OPERATION_BUDGETAIRE_ID")).AsLargeInt();
        TVersionCreance& v = e.Version;
        v.SetCompteCGID(compte);
        v.SetMontantTotal(q.FieldByName(QStringLiteral("MONTANT")).AsCurrency());
        v.SetReference(rtrim(s("TRREF")));
        v.SetDebiteur(rtrim(s("FGRSOC")));
        v.SetAnnulee(QStringLiteral("N"));
        v.SetArchive(QStringLiteral("N"));
        v.SetDateVersion(Contexte().dateTravail);
        v.SetConstatation(-1);
    }
}

bool TdmAssistRecepCreance::lectureCreancesRecettesExternesLEDRIN(const QString& etablissement, const QString&) {
    liste_.clear();
    // Restarts the counter of NumeroSuivantRecetteExterne, so that it follows the stored numbers
    // again and not those of an earlier reading that may not have been saved.
    compteurRecExt_ = -1;
    try {
        // The NUMCRE subquery finds the oldest receivable of this year already stored for the same
        // invoice. The ordering by invoice, then credit note, puts rows of one invoice side by
        // side, which the numbering below needs.
        auto q = db::OpenStatement(
            Main().MyConnection(),
            QStringLiteral("SELECT O.ETSNUM, O.OPERATION_BUDGETAIRE_ID, O.DATE_VALIDATION, E.LETTRE_ENCAISSEMENTS, G.NUMERO, "
                           "R.MONTANT, R.RECETTE_EXT_RECEPT_ID, R.FACTURE, R.AVOIR, R.DEBITEUR, R.ADRESSE, R.CODE_POSTAL, "
                           "R.VILLE, (SELECT C.NUMERO FROM CREANCES C WHERE C.FACTURE = R.FACTURE AND C.ETABLISSEMENT_ID = "
                           "O.ETSNUM AND C.EXERCICE = :exercice ORDER BY C.CREANCE_ID LIMIT 1) AS NUMCRE "
                           "FROM OPERATIONS_BUDGETAIRES O JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = O.ETSNUM "
                           "JOIN RECETTES_EXT_RECEPTIONNEES R ON R.OPERATION_BUDGETAIRE_ID = O.OPERATION_BUDGETAIRE_ID "
                           "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = O.COMPTE_LIAISON_ID "
                           "WHERE O.ECRCOD IN ('RE', 'AE') AND O.ETSNUM = :e AND ") +
                QLatin1String(kOperationsLibres) + QStringLiteral(" ORDER BY O.ETSNUM, R.FACTURE, R.AVOIR"),
            {{QStringLiteral("e"), etablissement}, {QStringLiteral("exercice"), Contexte().anneeExercice}});
        if (q->IsEmpty()) {
            Avertir(L("Pas de créances \"Recettes Externes\" à réceptionner"));
            return false;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            auto s = [&](const char* n) { return q->FieldByName(QString::fromLatin1(n)).AsString(); };
            TCreanceAReceptionner& e = liste_.emplace_back();
            TCreance& c = e.Creance;
            c.Origine = QStringLiteral("4");
            c.EtablissementID = s("ETSNUM").trimmed();
            e.Facture = s("FACTURE").trimmed();
            e.Avoir = q->FieldByName(QStringLiteral("AVOIR")).AsLargeInt();
            const QString numcre = s("NUMCRE").trimmed();
            // Three cases in order: the invoice already has a stored receivable, the preceding
            // entry has the same invoice, or a new number is needed. A new invoice followed by its
            // credit note thus uses one counter value, and both share the number.
            if (!numcre.isEmpty())
                c.Numero = numcre;
            else if (liste_.size() >= 2 && liste_[liste_.size() - 2].Facture == e.Facture)
                c.Numero = liste_[liste_.size() - 2].Creance.Numero;  // a credit note of an invoice of this reading
            else
                c.Numero = ConstruireNumero(QString::number(Contexte().anneeExercice), rtrim(s("LETTRE_ENCAISSEMENTS")),
                                            QStringLiteral("4"),
                                            QString::number(NumeroSuivantRecetteExterne()).rightJustified(7, QLatin1Char('0')),
                                            QStringLiteral("0"));
            c.Exercice = Contexte().anneeExercice;
            c.CompteReceptionne = rtrim(s("NUMERO"));
            const std::int64_t compte = CompteAutorise(c.CompteReceptionne, c.EtablissementID);
            c.EnAttente = compte == 0;
            c.DateCreance = Contexte().dateTravail;
            c.DateValidation = q->FieldByName(QStringLiteral("DATE_VALIDATION")).AsDate();
            c.OperationBudgetaireID = q->FieldByName(QStringLiteral("OPERATION_BUDGETAIRE_ID")).AsLargeInt();
            c.Facture = e.Facture;
            TVersionCreance& v = e.Version;
            v.SetCompteCGID(compte);
            v.SetMontantTotal(q->FieldByName(QStringLiteral("MONTANT")).AsCurrency());
            // The invoice is cut to 30 characters before the debtor's name is added, so the whole
            // reference can be longer than 30.
            v.SetReference(e.Facture.left(30) + QStringLiteral(" / ") + s("DEBITEUR").trimmed());
            v.SetDebiteur(s("DEBITEUR").trimmed());
            v.SetAdresse1(s("ADRESSE").trimmed());
            v.SetCodePostal(s("CODE_POSTAL").trimmed());
            v.SetVille(s("VILLE").trimmed().left(30));
            // Keeps the link to the received external revenue row from which the amount and debtor
            // came.
            v.SetRecetteExtReceptID(q->FieldByName(QStringLiteral("RECETTE_EXT_RECEPT_ID")).AsLargeInt());
            v.SetAnnulee(QStringLiteral("N"));
            v.SetArchive(QStringLiteral("N"));
            v.SetDateVersion(Contexte().dateTravail);
            v.SetConstatation(-1);
            e.AReceptionner = true;
            }
        return true;
    } catch (const std::exception& e) {
        liste_.clear();
        Main().Log('E', L("LEDRIN : Erreur lors de la lecture des créances recettes externes à réceptionner : ") +
                            QString::fromUtf8(e.what()),
                   QStringLiteral("lectureCreancesRecettesExternesLEDRIN"));
        throw;
    }
}

// Same course as the external revenues, but the letter comes from the caller and the number from
// the memoir itself, so no counter is needed.
bool TdmAssistRecepCreance::lectureCreancesMemoiresLEDRIN(const QString& etablissement, const QString& lettre) {
    liste_.clear();
    try {
        auto q = db::OpenStatement(
            Main().MyConnection(),
            QStringLiteral("SELECT O.ETSNUM, O.OPERATION_BUDGETAIRE_ID, O.DATE_VALIDATION, O.REFECRIT, G.NUMERO, M.MONTANT, "
                           "M.MEMOIRE_RECEPT_ID, M.NUMERO AS NUMMEM, M.NATURE, M.CLIENT, M.ADRESSE, M.CODE_POSTAL, M.VILLE, "
                           "M.REFERENCE FROM OPERATIONS_BUDGETAIRES O JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = O.ETSNUM "
                           "JOIN MEMOIRES_RECEPTIONNES M ON M.OPERATION_BUDGETAIRE_ID = O.OPERATION_BUDGETAIRE_ID "
                           "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = O.COMPTE_LIAISON_ID "
                           "WHERE O.ECRCOD IN ('RM', 'AM') AND O.ETSNUM = :e AND ") +
                QLatin1String(kOperationsLibres) + QStringLiteral(" ORDER BY O.ETSNUM, NUMMEM, M.NATURE"),
            {{QStringLiteral("e"), etablissement}});
        if (q->IsEmpty()) {
            Avertir(L("Pas de créances \"Recettes Mémoires\" à réceptionner"));
            return false;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            auto s = [&](const char* n) { return q->FieldByName(QString::fromLatin1(n)).AsString(); };
            TCreanceAReceptionner& e = liste_.emplace_back();
            TCreance& c = e.Creance;
            const QString refecrit = s("REFECRIT");
            e.NumeroMemoire = s("NUMMEM").trimmed();
            QString mem = e.NumeroMemoire;
            // The last two characters are replaced by "00", so memoirs that differ only there
            // share a receivable number: 1203 and 1204 both give 1200, then "0001200". A number
            // under two characters is left as it is, and e.NumeroMemoire keeps the full value.
            if (mem.size() >= 2) mem = mem.left(mem.size() - 2) + QStringLiteral("00");
            c.Origine = QStringLiteral("5");
            c.EtablissementID = s("ETSNUM").trimmed();
            c.Numero = ConstruireNumero(QString::number(Contexte().anneeExercice), rtrim(lettre), QStringLiteral("5"),
                                        mem.rightJustified(7, QLatin1Char('0')), QStringLiteral("0"));
            c.Exercice = Contexte().anneeExercice;
            c.CompteReceptionne = rtrim(s("NUMERO"));
            const std::int64_t compte = CompteAutorise(c.CompteReceptionne, c.EtablissementID);
            c.EnAttente = compte == 0;
            // Unlike the other sources, the receivable is dated from the validation of the
            // operation and not from the working date.
            c.DateCreance = q->FieldByName(QStringLiteral("DATE_VALIDATION")).AsDate();
            c.DateValidation = c.DateCreance;
            c.Ordre = car(refecrit, 20, 25).trimmed().toInt();
            c.Bordereau = car(refecrit, 10, 13).trimmed().toInt();
            c.OperationBudgetaireID = q->FieldByName(QStringLiteral("OPERATION_BUDGETAIRE_ID")).AsLargeInt();
            TVersionCreance& v = e.Version;
            v.SetCompteCGID(compte);
            v.SetMontantTotal(q->FieldByName(QStringLiteral("MONTANT")).AsCurrency());
            v.SetReference(s("REFERENCE").trimmed());
            v.SetDebiteur(s("CLIENT").trimmed());
            v.SetAdresse1(s("ADRESSE").trimmed());
            v.SetCodePostal(s("CODE_POSTAL").trimmed());
            v.SetVille(s("VILLE").trimmed());
            // Keeps the link to the received memoir row behind this version.
            v.SetMemoireReceptID(q->FieldByName(QStringLiteral("MEMOIRE_RECEPT_ID")).AsLargeInt());
            v.SetAnnulee(QStringLiteral("N"));
            v.SetArchive(QStringLiteral("N"));
            v.SetDateVersion(Contexte().dateTravail);
            v.SetConstatation(-1);
            // Here the type is the memoir's nature, upper-cased like the pupil type so that
            // comparisons need not deal with case.
            e.TypeCreance = s("NATURE").trimmed().toUpper();
            }
        return true;
    } catch (const std::exception& e) {
        // As in the other readings, no partial list survives a failure, and the caller still
        // receives the exception.
        liste_.clear();
        Main().Log('E', L("LEDRIN : Erreur lors de la lecture des créances memoires à réceptionner : ") +
                            QString::fromUtf8(e.what()),
                   QStringLiteral("lectureCreancesMemoiresLEDRIN"));
        throw;
    }
}

}  // namespace qor::ledrin::receivables_reception
