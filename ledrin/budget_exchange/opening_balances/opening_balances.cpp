/*
 * Turns a zipped set of DBF files holding the previous year's closing balances into opening draft
 * entries of the current year. Executer drives the whole path: it unpacks the zip into the work
 * folder, checks that the files exist, that they name this establishment and the previous year,
 * and that every row is well formed, then hands over to Recuperer, which does the database work in
 * one transaction. There each balance is matched to a current account through an in-memory copy of
 * the chart, and the matched balances become at most four entries by value kind and side. The work
 * folder set by FixeFichiers is shared by all the file steps, so it has to be set first.
 */
#include "ledrin/budget_exchange/opening_balances/opening_balances.h"

#include <QDir>
#include <algorithm>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "ledrin/ledger/accounting_entries.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::budget_exchange {

namespace {

const QString kTag = QStringLiteral("TdmTransfertRBE");

// The file of that name in the folder, whatever the letter case of its name on disk.
QString cheminFichier(const QString& dossier, const QString& fichier) {
    const QDir d(dossier);
    // A direct path test would miss "bilans.dbf" on a case-sensitive file system, hence the scan
    // of the folder. An empty result is what FichiersPresents takes as a missing file.
    for (const QString& f : d.entryList(QDir::Files))
        if (f.compare(fichier, Qt::CaseInsensitive) == 0) return d.filePath(f);
    return QString();
}

// The previous year's balances, each field sized after the sender's column: each balance readable and
// exact to the year's decimals, texts without control characters. The establishment file's last row
// is the one that names the set's establishment and year (the identity checks read it).
std::vector<FichierJeu> jeuBilans() {
    const auto C = [](const char* nom) { return ChampJeu{QString::fromLatin1(nom), 'C', 0, 0, UsageChamp::Valeur, {}, {}}; };
    return {{TdmTransfertRBE::FichierEtablis, {C("CODETABLIS"), C("EXERCICE")}},
            {TdmTransfertRBE::FichierBilans,
             {C("NCMPTE"), C("SOLDE"), ChampJeu{QStringLiteral("MONTANT"), 'N', 0, 0, UsageChamp::Montant, {}, {}}}}};
}

}  // namespace

TdmTransfertRBE::TdmTransfertRBE(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

QString TdmTransfertRBE::MotifZip() const {
    // The year is the one before the working year, since the balances carried forward are those of
    // the closed year: establishment 12 working in 2024 looks for names beginning with
    // BILANSRT_12_2023.
    return QStringLiteral("BILANSRT_%1_%2").arg(ctx_.etablissementId.trimmed()).arg(ctx_.anneeExercice - 1);
}

QString TdmTransfertRBE::DossierParDefaut(const QString& racinePrecedente, const QString& racineCourante) const {
    // The previous year's root is preferred and the current one serves only when it is blank.
    // Trailing separators are cut so that the join adds exactly one: "D:/base/" and establishment
    // 12 give "D:/base/TRANSF/12/BILANSRT". A root made only of separators ends up empty, like no
    // root at all, and yields no folder.
    QString racine = racinePrecedente.trimmed().isEmpty() ? racineCourante.trimmed() : racinePrecedente.trimmed();
    while (racine.endsWith(QLatin1Char('/')) || racine.endsWith(QLatin1Char('\\'))) racine.chop(1);
    if (racine.isEmpty()) return QString();
    return racine + QStringLiteral("/TRANSF/") + ctx_.etablissementId.trimmed() + QStringLiteral("/BILANSRT");
}

// Must come before DezipBilans, FichiersPresents and the identity checks, which all work in this
// folder.
void TdmTransfertRBE::FixeFichiers(const QString& dossierTravail) { travail_ = dossierTravail; }

bool TdmTransfertRBE::DezipBilans(const QString& dossierTransfert) {
    const QString motif = MotifZip();
    QDir d(dossierTransfert);
    QStringList zips;
    for (const QString& f : d.entryList(QDir::Files, QDir::Name))
        if (f.startsWith(motif, Qt::CaseInsensitive) && f.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
            zips << f;
    // False means only that no archive bears the expected name. A failure while unpacking leaves
    // as an exception, and Executer turns an ETransfertInvalide into a refusal.
    if (zips.isEmpty()) return false;
    // When several archives match, the first in name order is unpacked and the others are ignored:
    // with suffixes _1 and _2, it is _1.
    TdmTransferts::DezipTransfert(travail_, d.filePath(zips.first()), FichiersBilans());
    return true;
}

bool TdmTransfertRBE::FichiersPresents() const {
    for (const QString& f : FichiersBilans())
        if (cheminFichier(travail_, f).isEmpty()) return false;
    return true;
}

QString TdmTransfertRBE::derniereValeur(const QString& fichier, const QString& champ) const {
    const auto table = dbf::DbfTable::Open(cheminFichier(travail_, fichier));
    const int f = table->FieldIndex(champ);
    if (f < 0) throw EQorError(QStringLiteral("Le champ %1 est absent du fichier %2.").arg(champ, fichier));
    // Walks back from the end because rows deleted in a DBF stay in the table with a mark, so the
    // last physical record may be one of them. A table with no live row gives an empty string,
    // which cannot equal a year.
    for (int r = table->RecordCount() - 1; r >= 0; --r)
        if (!table->IsDeleted(r)) return table->AsString(r, f).trimmed();
    return QString();
}

bool TdmTransfertRBE::ControleEtablissement() const {
    try {
        // Both sides are trimmed because DBF text fields are padded with blanks. A missing field
        // or an unreadable file is logged and raised again, so false means that a value was read
        // and differs.
        return derniereValeur(FichierEtablis, QStringLiteral("CODETABLIS")) == ctx_.etablissementId.trimmed();
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("LEDRIN : erreur lors du contrôle d'établissement ") + QString::fromUtf8(e.what()),
                kTag + QStringLiteral(".ControleEtablissement"));
        throw;
    }
}

bool TdmTransfertRBE::ControleExcercice() const {
    try {
        // Compared as text with the closed year: working in 2024, the file must say exactly
        // "2023".
        return derniereValeur(FichierEtablis, QStringLiteral("EXERCICE")) == QString::number(ctx_.anneeExercice - 1);
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("LEDRIN : erreur lors du controle d'exercice ") + QString::fromUtf8(e.what()),
                kTag + QStringLiteral(".ControleExcercice"));
        throw;
    }
}

// The reference chart and the establishment's accounts, read once: a set of thousands of lines is
// matched in memory rather than with two statements per line.
void TdmTransfertRBE::chargerPlan() {
    if (planCharge_) return;
    try {
        lirePlan();
    } catch (const db::DbError& e) {
        dm_.Log('I', QStringLiteral("LEDRIN : erreur lors de la recuperation du numero de compte : ") +
                         QString::fromUtf8(e.what()),
                kTag + QStringLiteral(".RecuperationCOMPTE_CG_ID"));
        throw;
    }
    // Set only after a complete read, so a failed load is tried again at the next call. Once set,
    // the chart is kept for the life of the object, and accounts created later are not seen by the
    // matching.
    planCharge_ = true;
}

void TdmTransfertRBE::lirePlan() {
    // An earlier load may have stopped halfway; starting from empty keeps its rows from being
    // doubled in the lists filled below.
    racines_.clear();
    numeroReference_.clear();
    comptes_.clear();
    referenceCompte_.clear();
    valin_.clear();
    auto refs = db::OpenStatement(dm_.MyConnection(),
                                  QStringLiteral("SELECT COMPTE_REFERENCE_ID, NUMERO, COMPTE_EX_ANT FROM COMPTES_REFERENCES_PLAN"));
    for (refs->First(); !refs->Eof(); refs->Next()) {
        Racine r;
        r.id = refs->Fields(0).AsLargeInt();
        // A null column leaves exAnt empty, which the matching reads as a reference still in use
        // under its own number.
        if (!refs->Fields(2).IsNull()) r.exAnt = refs->Fields(2).AsLargeInt();
        const QString numero = refs->Fields(1).AsString().trimmed();
        racines_[numero] = r;
        numeroReference_[r.id] = numero;
    }
    auto comptes = db::OpenStatement(dm_.MyConnection(),
                                     QStringLiteral("SELECT COMPTE_CG_ID, NUMERO, COMPTE_REFERENCE_ID FROM COMPTES_CG "
                                                    "WHERE ETABLISSEMENT_ID = :e AND COMPTE_REFERENCE_ID IS NOT NULL "
                                                    "ORDER BY COMPTE_CG_ID"),
                                     {{QStringLiteral("e"), ctx_.etablissementId}});
    for (comptes->First(); !comptes->Eof(); comptes->Next()) {
        CompteEtab c{comptes->Fields(0).AsLargeInt(), comptes->Fields(1).AsString().trimmed(),
                     comptes->Fields(2).AsLargeInt()};
        // Grouped by reference for the matching, while the map filled next goes the other way,
        // from account to reference, for sorting balances into general or inactive. A list exists
        // here only once it has an account, so finding the key is enough to know that the
        // establishment holds one.
        comptes_[c.reference].push_back(c);
        referenceCompte_[c.id] = c.reference;
    }
    auto valin = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT COMPTE_REFERENCE_ID FROM FONCTION_COMPTE WHERE FONCTION_ID = 'VALIN'"));
    // References of this function send their accounts' balances to the inactive value entries in
    // GenerationEcritureRBE.
    for (valin->First(); !valin->Eof(); valin->Next()) valin_.push_back(valin->Fields(0).AsLargeInt());
}

// The root of the number: the longest reference number that begins it and for which the
// establishment holds an account, of that reference or of the one replacing it.
std::optional<std::pair<QString, TdmTransfertRBE::Racine>> TdmTransfertRBE::racine(const QString& numero) {
    chargerPlan();
    // Shortens the number from the right, so the first hit is the longest: 41123 tries 41123, then
    // 4112, then 411. A known reference without an account does not end the search, and a shorter
    // one may still be found. An empty number finds nothing.
    for (qsizetype n = numero.size(); n > 0; --n) {
        const auto it = racines_.find(numero.left(n));
        if (it == racines_.end()) continue;
        const Racine& r = it->second;
        if (comptes_.count(r.id) || (r.exAnt && comptes_.count(*r.exAnt))) return std::make_pair(it->first, r);
    }
    return std::nullopt;
}

bool TdmTransfertRBE::ControleRacineNCMPTE(const QString& numero) {
    const QString n = numero.trimmed();
    // These two numbers are never carried forward, and RepriseBilansPossible leaves the same two
    // out of its search. Only the exact numbers are stopped: 8901 goes on to the root search.
    if (n == QLatin1String("890") || n == QLatin1String("863")) return false;
    return racine(n).has_value();
}

std::optional<std::int64_t> TdmTransfertRBE::RecuperationCOMPTE_CG_ID(const QString& numero) {
    const QString n = numero.trimmed();
    const auto trouve = racine(n);
    if (!trouve) return std::nullopt;
    const auto& [numeroRacine, r] = *trouve;
    // A replaced reference takes its accounts from the replacing one only, whereas racine also
    // accepts a root for the accounts still held under the old one. This is why a number that
    // passed ControleRacineNCMPTE can still end without an account.
    const std::int64_t reference = r.exAnt ? *r.exAnt : r.id;
    const auto it = comptes_.find(reference);
    if (it == comptes_.end() || it->second.empty()) return std::nullopt;
    const std::vector<CompteEtab>& lignes = it->second;
    // The number is the bare root, so there is no suffix to choose between accounts: a single
    // account is the answer, and several are ambiguous and give none.
    if (numeroRacine == n) {
        if (lignes.size() == 1) return lignes.front().id;
        return std::nullopt;
    }
    // The number this year: the new root (the replacing reference's number) followed by the suffix.
    const QString nouvelleRacine = r.exAnt ? numeroReference_[*r.exAnt] : numeroRacine;
    // With root 4671 replaced by 4672, the number 467112 keeps its suffix 12 and becomes 467212.
    // Without a replacement the target is the number itself.
    const QString cible = nouvelleRacine + n.mid(numeroRacine.size());
    std::optional<std::int64_t> resultat;
    if (lignes.size() == 1 && (lignes.front().numero == nouvelleRacine || lignes.front().numero == cible))
        resultat = lignes.front().id;
    // An account bearing the full target number wins over the lone account accepted above. Among
    // several accounts, only such an exact match is taken.
    for (const CompteEtab& c : lignes)
        if (c.numero == cible) resultat = c.id;
    return resultat;
}

void TdmTransfertRBE::TraitementBilanDBF(ListeNoeudsRBE& noeuds) {
    try {
        const auto table = dbf::DbfTable::Open(cheminFichier(travail_, FichierBilans));
        const int fc = table->FieldIndex(QStringLiteral("NCMPTE"));
        const int fs = table->FieldIndex(QStringLiteral("SOLDE"));
        const int fm = table->FieldIndex(QStringLiteral("MONTANT"));
        if (fc < 0 || fs < 0 || fm < 0)
            throw EQorError(QStringLiteral("Le fichier Bilans.DBF n'a pas les champs NCMPTE, SOLDE et MONTANT."));
        // Nodes are added to the caller's list, which is not cleared. Lines without a matching
        // account are passed over, whereas an amount that cannot be read stops the whole set.
        for (int r = 0; r < table->RecordCount(); ++r) {
            if (table->IsDeleted(r)) continue;
            const QString ncmpte = table->AsString(r, fc).trimmed();
            if (ncmpte.isEmpty() || !ControleRacineNCMPTE(ncmpte)) continue;
            const auto compte = RecuperationCOMPTE_CG_ID(ncmpte);
            if (!compte) continue;
            // A blank amount counts as zero, and GenerationEcritureRBE then drops the line.
            const QString texte = table->AsString(r, fm).trimmed();
            const auto montant = Currency::parseDecimal(texte.isEmpty() ? QStringLiteral("0") : texte);
            if (!montant)
                throw EQorError(QStringLiteral("Le montant « %1 » du compte %2 n'est pas un nombre.").arg(texte, ncmpte));
            // The side is only normalised here, so that "c" counts as "C"; its value is checked in
            // GenerationEcritureRBE.
            noeuds.push_back({ncmpte, table->AsString(r, fs).trimmed().toUpper(), *montant, *compte});
        }
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("LEDRIN : erreur lors du traitement du bilan.dbf ") + QString::fromUtf8(e.what()),
                kTag + QStringLiteral(".TraitementBilanDBF"));
        throw;
    }
}

ListeNoeudsRBE TdmTransfertRBE::RegrouperParCompte(const ListeNoeudsRBE& noeuds) {
    // The order is that of text, not of numbers: account 10 comes before account 9. It decides the
    // order of the entry lines.
    std::map<QString, TNoeudRBE> parCompte;  // ascending text order of the account id
    for (const TNoeudRBE& n : noeuds) {
        // The first node of an account is kept whole and later ones add only their amount: 100 and
        // 50 give one node of 150. The side is not compared, so the list passed in must hold a
        // single side, as each group of GenerationEcritureRBE does.
        auto [it, nouveau] = parCompte.try_emplace(QString::number(n.compteId), n);
        if (!nouveau) it->second.montant += n.montant;
    }
    ListeNoeudsRBE r;
    for (auto& [cle, n] : parCompte) r.push_back(n);
    return r;
}

Currency TdmTransfertRBE::TotalMontants(const ListeNoeudsRBE& noeuds) {
    Currency total;
    for (const TNoeudRBE& n : noeuds) total += n.montant;
    return total;
}

std::int64_t TdmTransfertRBE::compteFonction(const QString& fonction) {
    // As the ledger's own counterpart of an opening entry: the first account of the function.
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT C.COMPTE_CG_ID FROM COMPTES_CG C JOIN FONCTION_COMPTE F ON "
                                            "F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND F.FONCTION_ID = :f "
                                            "WHERE C.ETABLISSEMENT_ID = :e ORDER BY C.NUMERO LIMIT 1"),
                             {{QStringLiteral("f"), fonction}, {QStringLiteral("e"), ctx_.etablissementId}}, -1);
}

// A draft entry under the ledger's numbering: the next draft number of the values, the following
// ones when another user holds it (the ledger's insert never waits for a number).
int TdmTransfertRBE::creerEcriture(QChar valeurs, std::int64_t& ecriture) {
    ledger::TdmEcritures ecritures(dm_, ctx_);
    const int premier = ecritures.GetMaxNumeroBrouillard(valeurs) + 1;
    for (int numero = premier;; ++numero) {
        try {
            ecriture = ecritures.CreerEcriture(valeurs, QLatin1Char('O'), QStringLiteral("BE"), numero);
            return numero;
        } catch (const db::DbError& e) {
            const bool pris = e.code() == 1205 || e.code() == 1062 || e.code() == 1586;
            // Ten numbers are tried at most: starting from 12, a failure on 21 goes up to the
            // caller. An error with any other code goes up at once, since another number would not
            // cure it.
            if (!pris || numero - premier >= 9) throw;
        }
    }
}

int TdmTransfertRBE::GenerationEcritureRBE(const ListeNoeudsRBE& noeuds) {
    chargerPlan();
    ListeNoeudsRBE groupes[4];  // general credit, general debit, inactive credit, inactive debit
    // All balances are sorted and checked before the first entry is created. The group index is
    // the value kind times two plus the side, so an inactive debit falls in group 3; the writing
    // loop below reads kind and side back from it.
    for (const TNoeudRBE& n : noeuds) {
        const bool credit = n.solde == QLatin1String("C");
        // A balance of unknown side would leave the entries unbalanced by its amount: the set is
        // refused whole, before any entry is written.
        if (!credit && n.solde != QLatin1String("D")) {
            dm_.Log('W',
                    QStringLiteral("LEDRIN : sens de solde « %1 » inconnu pour le compte %2.").arg(n.solde, n.ncmpte),
                    kTag + QStringLiteral(".GenerationEcritureRBE"));
            throw ETransfertInvalide(QStringLiteral("Erreur : TdmTransfertRBE.GenerationEcritureRBE."));
        }
        // An account settled at year end has nothing to carry forward: the ledger holds no line of zero.
        if (n.montant.isZero()) continue;
        const std::int64_t reference = referenceCompte_[n.compteId];
        const bool inactive = std::find(valin_.begin(), valin_.end(), reference) != valin_.end();
        groupes[(inactive ? 2 : 0) + (credit ? 0 : 1)].push_back(n);
    }
    const bool general = !groupes[0].empty() || !groupes[1].empty();
    const bool inactif = !groupes[2].empty() || !groupes[3].empty();
    // The counterpart is looked up only for a kind that has balances, so an establishment without
    // inactive accounts needs no PCHAR account. The lookup gives -1 when there is none.
    const std::int64_t blouv = general ? compteFonction(QStringLiteral("BLOUV")) : -1;
    const std::int64_t pchar = inactif ? compteFonction(QStringLiteral("PCHAR")) : -1;
    // Without its counterpart an entry cannot balance: the recovery is refused, nothing written.
    if (general && blouv < 0)
        throw EQorError(QStringLiteral("Reprise des bilans d'entrée impossible : l'établissement n'a pas de compte de "
                                       "fonction BLOUV."));
    if (inactif && pchar < 0)
        throw EQorError(QStringLiteral("Reprise des bilans d'entrée impossible : l'établissement n'a pas de compte de "
                                       "fonction PCHAR."));
    ledger::TdmEcritures ecritures(dm_, ctx_);
    int ecrits = 0;
    for (int g = 0; g < 4; ++g) {
        if (groupes[g].empty()) continue;
        ListeNoeudsRBE comptes = RegrouperParCompte(groupes[g]);
        // Lines of one account that cancel out leave it settled too.
        std::erase_if(comptes, [](const TNoeudRBE& n) { return n.montant.isZero(); });
        // Leaving before creerEcriture keeps a fully settled group from taking a draft number for
        // an entry without lines.
        if (comptes.empty()) continue;
        const Currency total = TotalMontants(comptes);
        const bool credit = g % 2 == 0;
        const QChar valeurs = g < 2 ? QLatin1Char('G') : QLatin1Char('I');
        const std::int64_t contrepartie = g < 2 ? blouv : pchar;
        std::int64_t ecriture = 0;
        creerEcriture(valeurs, ecriture);
        int ligne = 0;
        // A side whose balances cancel out needs no counterpart line to balance.
        if (credit && !total.isZero())
            ecritures.CreerLigne(ecriture, contrepartie, false, total, Reference, ++ligne);
        for (const TNoeudRBE& n : comptes) ecritures.CreerLigne(ecriture, n.compteId, credit, n.montant, Reference, ++ligne);
        if (!credit && !total.isZero())
            ecritures.CreerLigne(ecriture, contrepartie, true, total, Reference, ++ligne);
        ++ecrits;
    }
    // Zero is a valid result, when no line matched or all balances are settled; the recovery then
    // ends as a success without entries.
    return ecrits;
}

bool TdmTransfertRBE::RepriseBilansPossible(bool verrouiller) {
    // An opening line on an account outside the excluded numbers shows that a recovery was already
    // made; one on 512, for example, does not count. With verrouiller the query is a locking read,
    // which sees the latest committed rows rather than the transaction's earlier snapshot. The
    // recovery needs this after waiting for another one to end.
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM LIGNES_ECRITURES L JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
                                      "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                                      "WHERE E.ETABLISSEMENT_ID = :e AND E.ORIGINE = 'BE' "
                                      "AND C.NUMERO NOT LIKE '5%' AND C.NUMERO NOT LIKE '185%' "
                                      "AND C.NUMERO NOT IN ('890', '863') LIMIT 1") +
                           (verrouiller ? QStringLiteral(" LOCK IN SHARE MODE") : QString()),
                       {{QStringLiteral("e"), ctx_.etablissementId}});
}

ResultatRBE TdmTransfertRBE::RecupererDansTransaction() {
    // One recovery at a time per establishment: the second waits here for the first to end, then
    // finds its lines.
    db::Exists(dm_.MyConnection(),
               QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e FOR UPDATE"),
               {{QStringLiteral("e"), ctx_.etablissementId}});
    // Has to follow the row lock above: tested before it, two recoveries could both find no lines
    // and both write. The lock lasts until the caller ends the transaction, which this method
    // never does itself.
    if (!RepriseBilansPossible(true))
        return {QStringLiteral("La reprise des bilans d'entrée a déjà été effectuée pour cet établissement."), 0, true};
    ListeNoeudsRBE noeuds;
    TraitementBilanDBF(noeuds);
    ResultatRBE r;
    r.ecritures = GenerationEcritureRBE(noeuds);
    return r;
}

ResultatRBE TdmTransfertRBE::Recuperer() {
    TransactionGuard t(dm_);
    ResultatRBE r;
    try {
        r = RecupererDansTransaction();
    } catch (const ETransfertInvalide& e) {
        return {e.Message(), 0, true};
    } catch (const EQorError& e) {
        return {e.Message(), 0, false};
    }
    // Commit is reached only when the refusal text is empty. An exception of neither type caught
    // above goes up to the caller, also without a commit.
    if (!r.refus.isEmpty()) return r;
    t.Commit();
    return r;
}

ResultatRBE TdmTransfertRBE::Executer(const QString& dossierTransfert) {
    const QString blancs(57, QLatin1Char(' '));
    try {
        if (!DezipBilans(dossierTransfert))
            return {QStringLiteral("Les fichiers zip  à réceptionner sont introuvables dans :") + blancs +
                        QStringLiteral("\n") + dossierTransfert,
                    0, true};
    } catch (const ETransfertInvalide& e) {
        return {e.Message(), 0, true};
    }
    if (!FichiersPresents())
        return {QStringLiteral("Les fichiers à réceptionner sont introuvables dans :") + blancs + QStringLiteral("\n") +
                    travail_,
                0, true};
    // Any standard exception from these checks, even an unreadable file, becomes a refusal shown
    // to the user, since nothing has been written yet.
    try {
        if (!ControleEtablissement()) return {QStringLiteral("Le transfert ne concerne pas cet établissement."), 0, true};
        if (!ControleExcercice()) return {QStringLiteral("Le transfert ne concerne pas l'exercice en cours."), 0, true};
        // The whole set, row by row, before anything is written.
        ControlerJeu(travail_, jeuBilans(), AttenduJeu::DuContexte(ctx_));
    } catch (const ETransfertInvalide& e) {
        return {e.Message(), 0, true};
    } catch (const std::exception& e) {
        return {QString::fromUtf8(e.what()), 0, true};
    }
    // The transaction opens only now, so the establishment's row is not held locked while files
    // are unpacked and checked.
    return Recuperer();
}

}  // namespace qor::ledrin::budget_exchange
