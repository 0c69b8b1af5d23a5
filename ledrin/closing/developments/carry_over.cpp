/*
 * Carries balance development lines from one exercise's database to the next by way of two DBF
 * tables in a zip. On the sending side, Envoyer selects the lines, writes the tables and passes
 * them on to be zipped. On the receiving side, ControlerReception extracts and checks the set,
 * then ChargerReception asks DeciderReprise for a target account and gives back a list in memory.
 * That list feeds Recuperer, which stores the lines marked as taken over in one transaction, and
 * EditerNonRecuperes, which prints the others. ETABLIS.DBF holds the sender's establishment and
 * exercise, which must fit the receiving session before a line is loaded.
 */
#include "ledrin/closing/developments/carry_over.h"

#include <algorithm>
#include <map>

#include <QDir>
#include <QFile>

#include "framework/id_blocks.h"
#include "framework/main_data_module.h"
#include "framework/receptions.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "ledrin/closing/developments/field_values.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_query.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/report.h"
#include "platform/zip/zip_archive.h"

namespace qor::ledrin::developments {

namespace {

// Serves as the bound parameter's name, so it has to stay identical to the :ETABLISSEMENT_ID
// placeholder in the SQL texts below.
const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");
// Transfert saves under these two names, while zipping and clean-up go by the catalogue's list
// from FichiersDvpSolde. The two sources must agree, or a written file would be neither packed nor
// removed.
const QString kDvpSolde = QStringLiteral("DVPSOLDE.DBF");
const QString kEtablis = QStringLiteral("ETABLIS.DBF");

// The order is part of the contract: Transfert fills the columns by position, 0 for NCMPTE up to
// 10 for IDLIGNEDEV. A column inserted or moved here has to be moved there too. Reception reads by
// name, and also checks the layout through JeuDvpSolde.
std::vector<dbf::DbfField> ChampsDvpSolde() {
    return {{QStringLiteral("NCMPTE"), 'C', 10, 0},     {QStringLiteral("LIBCPTE"), 'C', 30, 0},
            {QStringLiteral("EXERCICE"), 'N', 4, 0},    {QStringLiteral("NUMERO"), 'N', 4, 0},
            {QStringLiteral("LIBELLE"), 'C', 80, 0},    {QStringLiteral("DEBIT"), 'N', 20, 4},
            {QStringLiteral("CREDIT"), 'N', 20, 4},     {QStringLiteral("NCMPTEPERE"), 'C', 10, 0},
            {QStringLiteral("NCMPTEANT"), 'C', 10, 0},  {QStringLiteral("SUBDIV"), 'C', 1, 0},
            {QStringLiteral("IDLIGNEDEV"), 'N', 20, 4}};
}

std::vector<dbf::DbfField> ChampsEtablis() {
    return {{QStringLiteral("CODETABLIS"), 'C', 8, 0}, {QStringLiteral("EXERCICE"), 'N', 4, 0}, {QStringLiteral("DATE"), 'D', 8, 0}};
}

// What the receiver requires of the set, row by row, before it stores anything.
const std::vector<FichierJeu>& JeuDvpSolde() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. It derives from the same field lists as the sending side, which keeps the
    // written layout and the expected one in step.
    static const std::vector<FichierJeu> jeu = [] {
        // Turns a table layout into check rules. A column counts as an amount only if its name is
        // in `montants`, so renaming DEBIT or CREDIT in the layout alone would quietly make it an
        // ordinary value.
        const auto champs = [](const std::vector<dbf::DbfField>& f, const QStringList& montants) {
            std::vector<ChampJeu> r;
            for (const dbf::DbfField& c : f)
                r.push_back(ChampJeu{c.name, c.type, c.length, c.decimals,
                                     montants.contains(c.name) ? UsageChamp::Montant : UsageChamp::Valeur, {}, {}});
            return r;
        };
        return std::vector<FichierJeu>{
            {kDvpSolde, champs(ChampsDvpSolde(), {QStringLiteral("DEBIT"), QStringLiteral("CREDIT")}), true},
            {kEtablis, champs(ChampsEtablis(), {}), true}};
    }();
    return jeu;
}

// Strips the end only, unlike trimmed(): leading blanks in a label are kept. A text made of blanks
// alone becomes empty.
QString SansBlancsADroite(QString t) {
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return t;
}

}  // namespace

const QStringList& FichiersDvpSolde() { return GenreTransfertParNom(kGenreDvpSolde).fichiers; }

// Two families of cases: a sent account that has a renumbering (ncmpteAnt not blank), then one
// that keeps its number. In both, a reference number gone from the plan ends the search at once.
// The result is decided from the two callbacks alone, so the rules can be exercised without a
// database.
RepriseDev DeciderReprise(const QString& ncmpte, const QString& ncmpteAnt, const QString& ncmptePere, const QString& subdiv,
                          const std::function<QString(const QString&)>& sub,
                          const std::function<bool(const QString&)>& disparu) {
    const auto oui = [](const QString& cible) { return RepriseDev{true, cible}; };
    // A refusal still carries the sent number, which is what the printed list of lines to enter by
    // hand shows and groups by.
    const RepriseDev non{false, ncmpte};
    const bool simple = subdiv == QLatin1String("N");
    if (!ncmpteAnt.trimmed().isEmpty()) {
        if (disparu(ncmpteAnt)) return non;
        // An undivided account moves only to an account that exists and is itself undivided. If
        // the new number has been split into subdivisions, nothing tells which one should receive
        // the line, so it is refused.
        if (simple) return sub(ncmpteAnt) == QLatin1String("N") ? oui(ncmpteAnt) : non;
        // The sent subdivision has no counterpart when the new account is undivided, so its lines
        // go to that account as a whole.
        if (sub(ncmpteAnt) == QLatin1String("N")) return oui(ncmpteAnt);
        // A subdivision under a renumbered parent: the new parent's number with the old suffix.
        const QString candidat = ncmpteAnt + ncmpte.mid(ncmptePere.size());
        // With ncmpte 40105, parent 401 and new number 4012, mid(3) gives 05 and the candidate is
        // 401205. An empty answer from `sub` means no such account, and the line is refused; any
        // other answer accepts it.
        return sub(candidat).isEmpty() ? non : oui(candidat);
    }
    if (disparu(ncmptePere)) return non;
    const QString s = sub(ncmpte);
    // Same number, same nature: sent as 'N', the account must still be 'N' here. One that is
    // absent or has since been subdivided is refused.
    if (simple) return s == QLatin1String("N") ? oui(ncmpte) : non;
    if (s == QLatin1String("N")) return oui(ncmptePere);
    if (s == QLatin1String("O")) return oui(ncmpte);
    // Last resort for a subdivision whose own number was not found: if 40105 is absent but 401
    // exists undivided, the line goes to 401. Several sent subdivisions can thus share one target,
    // which is why Recuperer groups by target and not by sent account.
    return sub(ncmptePere) == QLatin1String("N") ? oui(ncmptePere) : non;
}

// The data module and the developments module are held by reference and must outlive this object.
// The session context is a copy, so later changes to the caller's context are not seen here.
TdmDevSoldeReport::TdmDevSoldeReport(TdmMain& dm, const SessionContext& contexte, TdmEtatDevSoldeCompte& developpements)
    : dm_(dm), contexte_(contexte), dev_(developpements) {}

std::vector<LigneTransfertDev> TdmDevSoldeReport::SelectionnerTransfert() {
    std::vector<LigneTransfertDev> r;
    // All rows, and the renumbering look-ups made along the way, are read within one
    // LectureCoherente call.
    dm_.LectureCoherente([&] {
        // Emptied inside the callback, so that if the reading is run again it starts afresh
        // instead of adding the same lines twice.
        r.clear();
        // Builds one half of the union. The two halves differ only by the authorisation they join
        // on and by an extra condition, so the column list, and with it the positions read below,
        // stays the same in both.
        const auto moitie = [](const char* autorisation, const char* exclusion) {
            return QStringLiteral(
                       "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, L.ANNEE_EXERCICE, L.NUMERO, L.LIBELLE, L.DEBIT, "
                       "L.CREDIT, L.LIGNE_DEVELOPPEMENT_ID, R.NUMERO, C.SUBDIVISION FROM COMPTES_CG C JOIN AUTORISE_COMPTE "
                       "A ON A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = '") +
                   QString::fromLatin1(autorisation) +
                   QStringLiteral("' JOIN DEVELOPPEMENTS D ON D.COMPTE_CG_ID = C.COMPTE_CG_ID JOIN LIGNES_DEVELOPPEMENTS L "
                                  "ON L.DEVELOPPEMENT_ID = D.DEVELOPPEMENT_ID JOIN COMPTES_REFERENCES_PLAN R ON "
                                  "R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE C.ETABLISSEMENT_ID = "
                                  ":ETABLISSEMENT_ID ") +
                   QString::fromLatin1(exclusion);
        };
        // An account authorised under both ZJUST and SJUST comes from the first half only; without
        // the exclusion, UNION ALL would send its lines twice. The IS NOT NULL matters: a single
        // NULL in a NOT IN list keeps the condition from ever being true and would empty the
        // second half. The sort is by account id, debit, then line id, the last making the order
        // of equal debits stable.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            moitie("ZJUST", "") + QStringLiteral(" UNION ALL ") +
                moitie("SJUST", "AND C.COMPTE_REFERENCE_ID NOT IN (SELECT Z.COMPTE_REFERENCE_ID FROM AUTORISE_COMPTE Z "
                                "WHERE Z.AUTORISATION_ID = 'ZJUST' AND Z.COMPTE_REFERENCE_ID IS NOT NULL)") +
                QStringLiteral(" ORDER BY 1, 7, 9"),
            {{kEtab, contexte_.etablissementId}});
        // Renumbering found so far, by account id. CompteReprise is asked once per account however
        // many lines it has, and an empty answer is remembered like any other.
        std::map<std::int64_t, QString> reprises;
        for (q->First(); !q->Eof(); q->Next()) {
            LigneTransfertDev l;
            l.compteId = q->Fields(0).AsLargeInt();
            l.numeroCompte = Texte(q->Fields(1));
            l.libelleCompte = SansBlancsADroite(q->Fields(2).AsString());
            l.annee = q->Fields(3).IsNull() ? 0 : q->Fields(3).AsInteger();
            l.numeroOperation = q->Fields(4).IsNull() ? 0 : q->Fields(4).AsInteger();
            l.libelle = SansBlancsADroite(q->Fields(5).IsNull() ? QString() : q->Fields(5).AsString());
            l.debit = Montant(q->Fields(6));
            l.credit = Montant(q->Fields(7));
            l.ligneId = q->Fields(8).AsLargeInt();
            l.numeroPere = Texte(q->Fields(9));
            l.subdivision = Texte(q->Fields(10));
            auto it = reprises.find(l.compteId);
            if (it == reprises.end()) it = reprises.emplace(l.compteId, dev_.CompteReprise(l.compteId, true)).first;
            l.numeroReprise = it->second;
            r.push_back(l);
        }
    });
    return r;
}

// Writes the line table first and the establishment table second. An empty list still gives a
// DVPSOLDE.DBF, without records. A DBF failure is logged with its detail and replaced by a short
// message naming the file; other exceptions pass through untouched.
void TdmDevSoldeReport::Transfert(const QString& dossier, const std::vector<LigneTransfertDev>& lignes) {
    const QDir d(dossier);
    try {
        dbf::DbfTable t(ChampsDvpSolde(), dbf::DbfLevel::DBase4);
        for (const LigneTransfertDev& l : lignes) {
            const int r = t.AppendRecord();
            t.SetString(r, 0, l.numeroCompte.trimmed());
            // Labels are cut to the column widths declared in ChampsDvpSolde: 30 characters here,
            // 80 for the line's label, 1 for the subdivision flag. A width changed there has to be
            // changed here.
            t.SetString(r, 1, l.libelleCompte.left(30));
            t.SetInteger(r, 2, l.annee);
            t.SetInteger(r, 3, l.numeroOperation);
            t.SetString(r, 4, l.libelle.left(80));
            t.SetCurrency(r, 5, l.debit);
            t.SetCurrency(r, 6, l.credit);
            t.SetString(r, 7, l.numeroPere);
            t.SetString(r, 8, l.numeroReprise);
            t.SetString(r, 9, l.subdivision.left(1));
            t.SetInteger(r, 10, l.ligneId);
        }
        t.Save(d.filePath(kDvpSolde));
    } catch (const dbf::DbfError& e) {
        dm_.Log('E', QStringLiteral("LEDRIN : erreur à la lecture des états de développement de solde à transferer : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("(TdmEtatDevSoldeCompte.TransfertEtatDvpSolde"));
        throw EQorError(QStringLiteral("Création du fichier %1 impossible").arg(kDvpSolde));
    }
    try {
        dbf::DbfTable t(ChampsEtablis(), dbf::DbfLevel::DBase4);
        const int r = t.AppendRecord();
        t.SetString(r, 0, contexte_.etablissementId.trimmed());
        t.SetInteger(r, 1, contexte_.anneeExercice);
        t.SetDate(r, 2, contexte_.dateTravail);
        t.Save(d.filePath(kEtablis));
    } catch (const dbf::DbfError& e) {
        dm_.Log('E', QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()), QStringLiteral("TdmEtatDevSoldeCompte.CreerEtablis"));
        // The line table is already on disk at this point. It is removed so that half a set is not
        // left behind.
        QFile::remove(d.filePath(kDvpSolde));
        throw EQorError(QStringLiteral("Création du fichier %1 impossible").arg(kEtablis));
    }
}

QString DossierTransfertPrecedent(const QString& repTemporaire, const QString& etablissement, int exercice) {
    QString racine = repTemporaire.trimmed();
    while (racine.size() > 1 && (racine.endsWith(QLatin1Char('/')) || racine.endsWith(QLatin1Char('\\')))) racine.chop(1);
    // Fewer than four characters cannot hold a year, so there is no previous folder to offer. This
    // also covers an empty or blank setting.
    if (racine.size() < 4) return QString();
    racine = racine.left(racine.size() - 4) + QString::number(exercice - 1);
    return DossierStandardTransfert(racine, etablissement, kGenreDvpSolde);
}

QString TdmDevSoldeReport::NomZip(int exercice) const {
    return NomZipTransfert(kGenreDvpSolde, PartieEtablissementTransfert(contexte_.etablissementId), exercice, 0,
                           QStringLiteral(".zip"));
}

// Clears the set's files from the work folder first, so that a leftover from an interrupted
// sending cannot be packed as new data.
bool TdmDevSoldeReport::Envoyer(const QString& travail, const QString& destination) {
    TdmTransferts::SupprimeFichiers(travail, FichiersDvpSolde());
    try {
        Transfert(travail, SelectionnerTransfert());
    } catch (...) {
        TdmTransferts::SupprimeFichiers(travail, FichiersDvpSolde());
        throw;
    }
    TdmTransferts transferts(dm_, contexte_);
    return transferts.ZipTransfert(travail, destination, FichiersDvpSolde(), 0,
                                   PartieEtablissementTransfert(contexte_.etablissementId), kGenreDvpSolde);
}

// Only the first record counts, since Transfert writes exactly one. An empty table gets the same
// message as a foreign establishment, and a null exercise is read as 0, which the caller's year
// comparison then turns down.
std::pair<QString, int> TdmDevSoldeReport::LireEtablis(const QString& travail) {
    dbf::TQueryDBF q;
    q.SetTablePath(travail);
    q.SetSQL(QStringLiteral("SELECT CODETABLIS, EXERCICE FROM ETABLIS.DBF"));
    q.Open();
    if (q.IsEmpty()) throw EReceptionDev(QStringLiteral("Le transfert ne concerne pas cet établissement."));
    return {Texte(q.Fields(0)), q.Fields(1).IsNull() ? 0 : q.Fields(1).AsInteger()};
}

// Runs from the cheapest check to the most costly: contents of the zip, extraction, layout of the
// tables, establishment and exercise, then the account look-ups. The order also matters for
// correctness, as LireEtablis and ChargerReception rely on tables whose layout ControlerJeu has
// accepted.
std::vector<LigneReceptionDev> TdmDevSoldeReport::ControlerReception(const QString& dossier, const QString& travail) {
    TdmReceptions receptions(dm_, contexte_);
    // A set that lacks one of its two files is told as such, the folder named.
    const QString normalise = NormaliserDossierTransfert(dossier);
    const QStringList zips = TdmTransferts::ZipsDuGenre(normalise, kGenreDvpSolde,
                                                        PartieEtablissementTransfert(contexte_.etablissementId),
                                                        contexte_.anneeExercice - 1);
    // This early look is only there to give a clearer message, and only when a single zip matches.
    // With none or several, the call to DezipTransfert below deals with the case.
    if (zips.size() == 1) {
        bool complet = true;
        try {
            // Only a zip of bare names of the set is judged here; any other entry is refused by the
            // extraction below, in its own words.
            const auto archive = zip::ZipArchive::Open(QDir(normalise).filePath(zips.front()), zip::ZipArchive::Mode::Read);
            QStringList vus;
            bool propre = true;
            for (const zip::ZipEntryInfo& e : archive->Entries()) {
                const bool duJeu = FichiersDvpSolde().contains(e.name, Qt::CaseInsensitive);
                propre = propre && !e.notRegularFile && zip::IsBareFileName(e.name) && duJeu;
                vus << e.name.toUpper();
            }
            // Completeness is judged only if each entry belongs to the set. A zip holding
            // ETABLIS.DBF alone makes `complet` false; one holding ETABLIS.DBF and a stranger
            // leaves it true and goes on to the extraction. Names are compared in capitals, as
            // zips may hold either case.
            for (const QString& f : FichiersDvpSolde()) complet = complet && (!propre || vus.contains(f.toUpper()));
        } catch (const zip::ZipError&) {
            // An unreadable zip is told by the extraction below.
        }
        if (!complet) {
            dm_.Log('W',
                    QStringLiteral("LEDRIN : Réception des états de développement de solde : Les fichiers ETABLIS.DBF "
                                   "et(ou) DVPSOLDE.DBF ne sont pas présents dans le transfert. "),
                    QStringLiteral("TfrmAssistReceptEtatDevSolde.ControlePage0.ControleRG2_1"));
            throw EReceptionDev(QStringLiteral("Les fichiers à réceptionner sont introuvables en ") + normalise);
        }
    }
    // The set of the previous exercise: exactly its two bare names, whatever their case, extracted
    // into the work folder; any other entry refuses the set.
    receptions.DezipTransfert(travail, dossier, kGenreDvpSolde, PartieEtablissementTransfert(contexte_.etablissementId),
                              contexte_.anneeExercice - 1, FichiersDvpSolde());
    try {
        AttenduJeu attendu = AttenduJeu::DuContexte(contexte_);
        attendu.appartenance = false;
        ControlerJeu(travail, JeuDvpSolde(), attendu);
        const auto [etab, exercice] = LireEtablis(travail);
        // Compared without regard to case, and with blanks trimmed from the session's identifier
        // because Transfert wrote it trimmed.
        if (etab.compare(contexte_.etablissementId.trimmed(), Qt::CaseInsensitive) != 0)
            throw EReceptionDev(QStringLiteral("Le transfert ne concerne pas cet établissement."));
        // The set must come from the year just before: one marked 2023 is accepted only by a
        // session working on 2024.
        if (exercice + 1 != contexte_.anneeExercice)
            throw EReceptionDev(QStringLiteral("Le transfert ne concerne pas l'exercice en cours."));
        return ChargerReception(travail);
    } catch (const dbf::DbfError& e) {
        TdmTransferts::SupprimeFichiers(travail, FichiersDvpSolde());
        throw EReceptionDev(QStringLiteral("Erreur lors du contrôle avant réception ! ") + QString::fromUtf8(e.what()));
    } catch (...) {
        TdmTransferts::SupprimeFichiers(travail, FichiersDvpSolde());
        throw;
    }
}

// Decides the target once per sent account, then repeats that decision on each of its lines. It
// only reads the database, and keeps the file's order: account number, then line identifier.
std::vector<LigneReceptionDev> TdmDevSoldeReport::ChargerReception(const QString& travail) {
    db::Connection& c = dm_.MyConnection();
    // A look-up of the receiving year's accounts that fails is logged before it goes on.
    const auto verifierCompte = [this](auto&& lecture) {
        try {
            return lecture();
        } catch (const std::exception& e) {
            dm_.Log('E', QStringLiteral("LEDR : Erreur à la vérification de l'existence du compte dans l'exercice en cours"),
                    QString::fromUtf8(e.what()) + QStringLiteral(" TdmEtatDevSoldeCompte.CompteNExistePlus"));
            throw;
        }
    };
    // Answers of `sub` by account number. Empty ones are kept too, so a missing account costs one
    // query, even though DeciderReprise may ask for the same number several times.
    std::map<QString, QString> subdivisions;
    const auto sub = [&](const QString& numero) {
        auto it = subdivisions.find(numero);
        if (it != subdivisions.end()) return it->second;
        const QString s = verifierCompte([&] {
            return db::ScalarString(c,
                                    QStringLiteral("SELECT SUBDIVISION FROM COMPTES_CG WHERE ETABLISSEMENT_ID = "
                                                   ":ETABLISSEMENT_ID AND NUMERO = :N"),
                                    {{kEtab, contexte_.etablissementId}, {QStringLiteral("N"), numero}})
                .trimmed();
        });
        subdivisions.emplace(numero, s);
        return s;
    };
    // Looks in the reference plan, with no establishment in the condition, whereas `sub` looks
    // among this establishment's own accounts. A number can therefore exist in the plan and still
    // have no account here.
    const auto disparu = [&](const QString& numero) {
        return verifierCompte([&] {
            return !db::Exists(c, QStringLiteral("SELECT 1 FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = :N"),
                               {{QStringLiteral("N"), numero}});
        });
    };
    dbf::TQueryDBF q;
    q.SetTablePath(travail);
    q.SetSQL(QStringLiteral("SELECT * FROM DVPSOLDE.DBF ORDER BY NCMPTE, IDLIGNEDEV"));
    q.Open();
    std::vector<LigneReceptionDev> r;
    QString compte;
    LigneReceptionDev tete;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString ncmpte = Texte(q.FieldByName(QStringLiteral("NCMPTE")));
        // The rows are sorted by account, so a change of number marks a new group. The r.empty()
        // test makes the first row open a group even if its number is blank and equal to the
        // initial value of `compte`.
        if (r.empty() || ncmpte != compte) {
            compte = ncmpte;
            const RepriseDev d = DeciderReprise(ncmpte, Texte(q.FieldByName(QStringLiteral("NCMPTEANT"))),
                                                Texte(q.FieldByName(QStringLiteral("NCMPTEPERE"))),
                                                Texte(q.FieldByName(QStringLiteral("SUBDIV"))), sub, disparu);
            // Reset for each account; otherwise a target not found below would inherit the label
            // and totals of the account before it.
            tete = LigneReceptionDev();
            tete.recuperer = d.recuperer;
            tete.numero = d.cible;
            if (d.recuperer) {
                // The LEFT JOIN keeps an account that has no entries: it still gives one row, with
                // its label and both totals at 0. An inner join would lose the label as well.
                auto info = db::OpenStatement(
                    c,
                    QStringLiteral("SELECT C.LIBELLE, CAST(COALESCE(SUM(L.DEBIT), 0) AS DECIMAL(19,5)), "
                                   "CAST(COALESCE(SUM(L.CREDIT), 0) AS DECIMAL(19,5)) FROM COMPTES_CG C LEFT JOIN "
                                   "LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID WHERE C.ETABLISSEMENT_ID = "
                                   ":ETABLISSEMENT_ID AND C.NUMERO = :N GROUP BY C.COMPTE_CG_ID, C.LIBELLE"),
                    {{kEtab, contexte_.etablissementId}, {QStringLiteral("N"), d.cible}});
                if (!info->IsEmpty()) {
                    tete.libelle = SansBlancsADroite(info->Fields(0).AsString());
                    tete.debitCompte = Montant(info->Fields(1));
                    tete.creditCompte = Montant(info->Fields(2));
                }
            } else {
                tete.libelle = SansBlancsADroite(q.FieldByName(QStringLiteral("LIBCPTE")).AsString());
            }
        }
        // Each line starts as a copy of its account's header, with target, label and totals, and
        // then receives its own year, label and amounts.
        LigneReceptionDev l = tete;
        const db::Field& annee = q.FieldByName(QStringLiteral("EXERCICE"));
        l.annee = annee.IsNull() ? 0 : annee.AsInteger();
        l.operation = SansBlancsADroite(q.FieldByName(QStringLiteral("LIBELLE")).AsString());
        l.debit = Montant(q.FieldByName(QStringLiteral("DEBIT")));
        l.credit = Montant(q.FieldByName(QStringLiteral("CREDIT")));
        const db::Field& numero = q.FieldByName(QStringLiteral("NUMERO"));
        l.numeroOperation = numero.IsNull() ? 0 : numero.AsInteger();
        r.push_back(l);
    }
    return r;
}

// Takes the whole list from ChargerReception and skips the lines not taken over. Commit is reached
// only at the very end, so any exception leaves before it, and the counts are returned only once
// the commit has gone through.
ResultatRecuperation TdmDevSoldeReport::Recuperer(const std::vector<LigneReceptionDev>& lignes) {
    ResultatRecuperation res;
    db::Connection& c = dm_.MyConnection();
    TransactionGuard tg(dm_);
    // The establishment locked, then "no development yet" made again under the lock: a second
    // workstation receiving the same set, or a development saved meanwhile, is found here.
    db::Exists(c, QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID FOR UPDATE"),
               {{kEtab, contexte_.etablissementId}});
    if (db::Exists(c,
                   QStringLiteral("SELECT 1 FROM DEVELOPPEMENTS D JOIN COMPTES_CG C ON C.COMPTE_CG_ID = D.COMPTE_CG_ID WHERE "
                                  "C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID LIMIT 1 FOR UPDATE"),
                   {{kEtab, contexte_.etablissementId}}))
        throw EReceptionDev(QStringLiteral("Des états de développement de solde existent déjà pour cet établissement (saisis "
                                           "ou réceptionnés depuis un autre poste) : la réception n'est plus possible."));
    // One development per target account, in the order the targets first appear.
    std::vector<QString> cibles;
    // Holds pointers into `lignes`, which must not change during the call. The map sorts by
    // number, so the separate `cibles` list is what remembers the order of first appearance.
    std::map<QString, std::vector<const LigneReceptionDev*>> parCible;
    for (const LigneReceptionDev& l : lignes) {
        if (!l.recuperer) continue;
        auto& v = parCible[l.numero];
        if (v.empty()) cibles.push_back(l.numero);
        v.push_back(&l);
    }
    std::size_t total = 0;
    for (const QString& cible : cibles) total += parCible[cible].size();
    // Identifiers drawn in one block, lines written many to a statement: a set of 50 000 lines is
    // received in one transaction without 100 000 round trips.
    const std::vector<std::int64_t> ids = NouveauxIdentifiants(dm_, static_cast<int>(total + cibles.size()));
    std::size_t prochain = 0;
    struct LigneAEcrire {
        std::int64_t id, dev;
        const LigneReceptionDev* ligne;
    };
    std::vector<LigneAEcrire> aEcrire;
    aEcrire.reserve(total);
    for (const QString& cible : cibles) {
        auto compte = db::OpenStatement(c,
                                        QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = "
                                                       ":ETABLISSEMENT_ID AND NUMERO = :N FOR UPDATE"),
                                        {{kEtab, contexte_.etablissementId}, {QStringLiteral("N"), cible}});
        if (compte->IsEmpty()) {
            // Gone since the check: its lines are for manual entry, never written without their
            // development.
            for (const LigneReceptionDev* l : parCible[cible]) {
                LigneReceptionDev n = *l;
                // Cleared so that EditerNonRecuperes, which skips lines marked as taken over, will
                // print these.
                n.recuperer = false;
                res.nonRecuperees.push_back(n);
            }
            // The skipped target draws nothing from the block, so `prochain` cannot run past the
            // end; some identifiers simply remain unused.
            continue;
        }
        const std::int64_t compteId = compte->Fields(0).AsLargeInt();
        const std::int64_t dev = ids[prochain++];
        try {
            // The reference account and the establishment are copied from the locked account row
            // by the SELECT itself, so the development cannot disagree with its account.
            db::Run(c,
                    QStringLiteral("INSERT INTO DEVELOPPEMENTS (DEVELOPPEMENT_ID, COMPTE_CG_ID, EDITE, COMPTE_REFERENCE_ID, "
                                   "ETABLISSEMENT_ID) SELECT :D, COMPTE_CG_ID, 'N', COMPTE_REFERENCE_ID, ETABLISSEMENT_ID FROM "
                                   "COMPTES_CG WHERE COMPTE_CG_ID = :C"),
                    {{QStringLiteral("D"), dev}, {QStringLiteral("C"), compteId}});
        } catch (const std::exception& e) {
            dm_.Log('E', QStringLiteral("LEDR : Erreur à l'insertion des développements de l'établissement : ") +
                             QString::fromUtf8(e.what()),
                    QStringLiteral("TdmEtatDevSoldeCompte.InsertDev"));
            throw;
        }
        ++res.developpements;
        // Lines are only queued here. They are written after the loop, when the developments they
        // point to have all been inserted.
        for (const LigneReceptionDev* l : parCible[cible]) aEcrire.push_back({ids[prochain++], dev, l});
    }
    constexpr std::size_t kParInsert = 50;
    // 120 lines make three statements, of 50, 50 and 20 rows. An empty queue makes none, so a list
    // with nothing to take over still reaches the commit.
    for (std::size_t debut = 0; debut < aEcrire.size(); debut += kParInsert) {
        const std::size_t fin = std::min(aEcrire.size(), debut + kParInsert);
        QString sql = QStringLiteral("INSERT INTO LIGNES_DEVELOPPEMENTS (LIGNE_DEVELOPPEMENT_ID, DEVELOPPEMENT_ID, "
                                     "ANNEE_EXERCICE, NUMERO, LIBELLE, DEBIT, CREDIT) VALUES ");
        db::NamedValues v;
        v.reserve((fin - debut) * 7);
        for (std::size_t i = debut; i < fin; ++i) {
            // Numbered from 0 again in each statement, so the placeholders of row 3 are :L3, :D3
            // and so on. The names in the SQL text and those pushed into `v` must match pair by
            // pair.
            const QString n = QString::number(i - debut);
            if (i > debut) sql += QLatin1Char(',');
            sql += QStringLiteral("(:L%1, :D%1, :A%1, :N%1, :T%1, :DB%1, :CR%1)").arg(n);
            const LigneReceptionDev& l = *aEcrire[i].ligne;
            v.push_back({QStringLiteral("L") + n, aEcrire[i].id});
            v.push_back({QStringLiteral("D") + n, aEcrire[i].dev});
            v.push_back({QStringLiteral("A") + n, l.annee});
            v.push_back({QStringLiteral("N") + n, l.numeroOperation});
            v.push_back({QStringLiteral("T") + n, l.operation.left(80)});
            v.push_back({QStringLiteral("DB") + n, l.debit});
            v.push_back({QStringLiteral("CR") + n, l.credit});
        }
        try {
            db::Run(c, sql, v);
        } catch (const std::exception& e) {
            dm_.Log('E', QStringLiteral("LEDR : Erreur à l'insertion des lignes de développements de l'établissement : ") +
                             QString::fromUtf8(e.what()),
                    QStringLiteral("TdmEtatDevSoldeCompte.InsertligneDev"));
            throw;
        }
        res.lignes += static_cast<int>(fin - debut);
    }
    tg.Commit();
    return res;
}

// Prints lines refused at the check as well as those handed back by Recuperer, since both carry
// `recuperer` as false. When none is left, no report is made and the preview callback is not
// called.
bool TdmDevSoldeReport::EditerNonRecuperes(const std::vector<LigneReceptionDev>& lignes, const TEntetePage& entete,
                                           const ledger::TApercu& apercu, QString* message) {
    std::vector<LigneEditionDev> edition;
    std::map<QString, std::int64_t> groupes;
    for (const LigneReceptionDev& l : lignes) {
        if (l.recuperer) continue;
        auto it = groupes.find(l.numero);
        // These lines have no account in this database, so a running number stands in for the
        // account id: 1 for the first distinct number met, 2 for the next. The size is taken
        // before the insertion, hence the + 1.
        if (it == groupes.end()) it = groupes.emplace(l.numero, static_cast<std::int64_t>(groupes.size()) + 1).first;
        LigneEditionDev e;
        e.compteId = it->second;
        e.numero = l.numero;
        e.libelle = l.libelle;
        e.aLigne = true;
        e.annee = l.annee;
        e.operation = l.operation;
        e.debit = l.debit;
        e.credit = l.credit;
        e.numeroOperation = l.numeroOperation;
        edition.push_back(e);
    }
    if (edition.empty()) {
        if (message) *message = QStringLiteral("Tous les états de développements peuvent être récupérés, rien à imprimer");
        return false;
    }
    // Puts the accounts in number order; being stable, it leaves the lines of one account in the
    // order they were received.
    std::stable_sort(edition.begin(), edition.end(),
                     [](const LigneEditionDev& a, const LigneEditionDev& b) { return a.numero < b.numero; });
    OptionsEtatDev o;
    o.date = dev_.DateEtat(1);
    o.nonRecupere = true;
    o.signature = true;
    // The accountant's name is read from the agency's record when the session has an agency,
    // otherwise from the establishment's own.
    o.agentComptable = db::ScalarString(dm_.MyConnection(),
                                        QStringLiteral("SELECT COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                                        {{QStringLiteral("E"), contexte_.agence.isEmpty() ? contexte_.etablissementId : contexte_.agence}})
                           .trimmed();
    auto etat = CreerEtatDevSolde(edition, o, entete);
    apercu(*etat);
    return true;
}

}  // namespace qor::ledrin::developments
