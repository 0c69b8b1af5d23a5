/*
 * Sorts the lines of a direct-debit run into sequences, spreads advances over receivables, and
 * decides sequence codes, lapse dates and amount checks, all in memory. Sequences routes a line to
 * the TSequence of its code, which keeps order, count and total in step. Both hold plain pointers
 * to lines owned by the caller, so those lines must stay at their address while they are listed. A
 * changed amount, name or code shows in the lists only after MajLigne is called again. The
 * remaining functions keep no state and work from their arguments alone.
 */
#include "ledrin/direct_debits/run/records.h"

#include <algorithm>
#include <utility>

namespace qor::ledrin::direct_debits::run {

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
// Only the map key changes: the line itself keeps its 'M', and a null code stays a key of its own.
QChar cleSequence(QChar code) { return code == QLatin1Char('M') ? QLatin1Char('F') : code; }
}  // namespace

QString LibelleRun(TypeRun t) {
    switch (t) {
    case TypeRun::Ajustement: return QStringLiteral("AJUSTEMENT");
    case TypeRun::Reprise: return QStringLiteral("REPRISE");
    default: return QStringLiteral("AVANCE");
    }
}

TSequence::TSequence(QChar code) : code_(code) {}

QString TSequence::Libelle() const { return code_ == QLatin1Char('F') ? QStringLiteral("FRST") : QStringLiteral("RCUR"); }

// Padding keeps the two names apart: without it "DU" + "PONT" and "DUPONT" + "" would give the
// same key. A name over 30 characters is cut, so what follows no longer counts in the order.
QString TSequence::CleTri(const TLigneDebiteur& l) {
    return (l.nom.leftJustified(30, QLatin1Char(' '), true) + l.prenom).toUpper();
}

// The line is recognised by its address, not by its content. One already listed is not added
// twice, but the list is still sorted, since its name may have changed.
void TSequence::MajLigne(TLigneDebiteur* ligne) {
    const auto it = std::find(lignes_.begin(), lignes_.end(), ligne);
    if (ligne->aPrelever > Currency()) {
        if (it == lignes_.end()) lignes_.push_back(ligne);
        Trier();
    } else if (it != lignes_.end()) {
        lignes_.erase(it);
    }
    Recalculer();
}

void TSequence::Trier() {
    std::vector<std::pair<QString, TLigneDebiteur*>> cles;
    cles.reserve(lignes_.size());
    for (TLigneDebiteur* l : lignes_) cles.emplace_back(CleTri(*l), l);
    // Only the keys are compared. Comparing whole pairs would order equal keys by pointer value
    // and lose the arrival order that the stable sort keeps.
    std::stable_sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < cles.size(); ++i) lignes_[i] = cles[i].second;
}

void TSequence::Recalculer() {
    nombre_ = static_cast<int>(lignes_.size());
    total_ = Currency();
    for (const TLigneDebiteur* l : lignes_) total_ += l->aPrelever;
}

void Sequences::MajLigne(TLigneDebiteur* ligne) {
    const QChar code = cleSequence(ligne->sequence);
    // A line changing sequence leaves the others.
    for (auto& [c, s] : sequences_)
        if (c != code) {
            const auto& l = s.Lignes();
            if (std::find(l.begin(), l.end(), ligne) != l.end()) {
                // An amount of zero is what makes TSequence::MajLigne remove a line, so it is set
                // for the call and then put back; otherwise the line would reach its new sequence
                // with nothing to collect.
                const Currency garde = ligne->aPrelever;
                ligne->aPrelever = Currency();
                s.MajLigne(ligne);
                ligne->aPrelever = garde;
            }
        }
    auto it = sequences_.find(code);
    // The sequence is created even when the line's amount is not positive, so an empty one can
    // exist until Nettoyer runs.
    if (it == sequences_.end()) it = sequences_.emplace(code, TSequence(code)).first;
    it->second.MajLigne(ligne);
}

void Sequences::MajLignes(std::vector<TLigneDebiteur>& lignes) {
    if (!sequences_.empty()) {
        for (TLigneDebiteur& l : lignes) MajLigne(&l);
        return;
    }
    // No line is in a sequence yet: each joins its own once, and sorting the list again after each
    // (a stable sort of a sorted list and one line more) ends in one stable sort of them all.
    for (TLigneDebiteur& l : lignes) {
        const QChar code = cleSequence(l.sequence);
        auto it = sequences_.find(code);
        if (it == sequences_.end()) it = sequences_.emplace(code, TSequence(code)).first;
        // This bypasses TSequence::MajLigne, so order, count and total are stale until the loop
        // below has run.
        if (l.aPrelever > Currency()) it->second.lignes_.push_back(&l);
    }
    for (auto& [code, s] : sequences_) {
        s.Trier();
        s.Recalculer();
    }
}

void Sequences::Nettoyer() {
    // erase returns the next position; advancing the erased iterator instead would be invalid.
    for (auto it = sequences_.begin(); it != sequences_.end();)
        it = it->second.Lignes().empty() ? sequences_.erase(it) : std::next(it);
}

// The pointer stays good until Nettoyer or Vider removes that sequence. Asking for 'M' finds
// nothing, as those lines are stored under 'F'.
const TSequence* Sequences::Trouver(QChar code) const {
    const auto it = sequences_.find(code);
    return it == sequences_.end() ? nullptr : &it->second;
}

ResultatAjustement AffecterAvances(const std::vector<DebiteurAjustement>& debiteurs,
                                   const std::vector<CreanceAjustement>& creances, Currency minimum,
                                   const std::function<void()>& avancement) {
    ResultatAjustement r;
    // The cursor is kept from one debtor to the next and never moves back, which is why both lists
    // must follow the same debtor order.
    std::size_t c = 0;
    for (const DebiteurAjustement& d : debiteurs) {
        const std::int64_t id = d.ligne.debiteurId;
        // Receivables of debtors without a line of their own are passed over (the cursors walk together).
        Currency disponible = d.avancesExAnt + d.verse - d.utilise - d.degage;
        Currency utilise, dernierReste, derniereAffectation;
        std::int64_t dernier = 0;
        // Receivables are settled in list order until the advance runs out. With 100 over rests of
        // 60 and 70, the first takes 60 and the second 40; the last rest and allocation are kept
        // to work out the 30 still due.
        while (c < creances.size() && creances[c].debiteurId == id && disponible > Currency()) {
            const Currency reste = creances[c].total - creances[c].realise;
            const Currency affectation = std::min(disponible, reste);
            if (affectation > Currency()) r.affectations.push_back({creances[c].creanceId, affectation});
            r.totalAffecte += affectation;
            utilise += affectation;
            disponible -= affectation;
            dernier = creances[c].creanceId;
            dernierReste = reste;
            derniereAffectation = affectation;
            ++c;
        }
        // Marks where this debtor's entries begin, so that they alone can be zeroed further down.
        const std::size_t premiereEntree = r.creancesAPrelever.size();
        Currency v;
        if (disponible != Currency()) {
            // An advance left over makes v negative: 150 over 130 due gives -20.
            v = -disponible;
            while (c < creances.size() && creances[c].debiteurId == id) ++c;
        } else if (!d.okPourPrelever) {
            while (c < creances.size() && creances[c].debiteurId == id) ++c;
        } else {
            // Begins with what the advance left of the last receivable it reached, 0 if that was
            // fully covered or none was reached; the receivables after it are then added whole.
            v = dernierReste - derniereAffectation;
            if (v > Currency()) r.creancesAPrelever.push_back({id, dernier, v});
            for (; c < creances.size() && creances[c].debiteurId == id; ++c) {
                const Currency reste = creances[c].total - creances[c].realise;
                v += reste;
                if (reste > Currency()) r.creancesAPrelever.push_back({id, creances[c].creanceId, reste});
            }
        }
        TLigneDebiteur ligne = d.ligne;
        // An amount equal to the minimum is collected. With a minimum of 0, a v of 0 also lands
        // here.
        if (v >= minimum) {
            ligne.calcule = ligne.aPrelever = v;
            r.aPrelever.push_back(ligne);
        } else if (v != Currency() || utilise != Currency()) {
            // The sign is turned round: 20 left to the debtor reads 20, while 30 due but under the
            // minimum reads -30.
            ligne.calcule = -v;
            ligne.aPrelever = Currency();
            ligne.aRembourser = Currency();
            ligne.sequence = QChar();
            ligne.dernierPrelevement = -1;
            r.nonPreleves.push_back(ligne);
        }
        // The entries stay in the list with a zero amount, so the receivables concerned are still
        // named.
        if (v > Currency() && v < minimum)
            for (std::size_t i = premiereEntree; i < r.creancesAPrelever.size(); ++i) r.creancesAPrelever[i].montant = Currency();
        if (utilise > Currency()) r.utilise.push_back({id, utilise});
        if (avancement) avancement();
    }
    return r;
}

bool ChangementBanque(const QString& ibanPrecedent, const QString& bicPrecedent, const QString& iban, const QString& bic) {
    // Only the new IBAN decides which test applies. In FR7630001... the characters compared are
    // 30001; a differing BIC is then ignored.
    if (iban.startsWith(QLatin1String("FR"))) return ibanPrecedent.mid(4, 5) != iban.mid(4, 5);
    return bicPrecedent != bic;
}

QChar TypeSequence(const EtatSequence& e) {
    if (!e.existe) return {};
    if (!e.precedent) {
        if (e.origine == QLatin1String("S")) return QLatin1Char('F');
        if (e.origine == QLatin1String("M")) return QLatin1Char('M');
        return {};
    }
    // The origin no longer matters once there is a previous collection, so a migrated mandate gets
    // 'F' or 'R' here, never 'M'.
    if (e.rumPrecedent != e.rum) return QLatin1Char('F');
    return ChangementBanque(e.ibanPrecedent, e.bicPrecedent, e.iban, e.bic) ? QLatin1Char('F') : QLatin1Char('R');
}

// Months go first, because clipping depends on it: 30 April 2018 gives 28 February 2017, then the
// 27th. Taking the day off first would give the 28th.
QDate LimiteCaducite(const QDate& echeance) { return echeance.addMonths(-14).addDays(-1); }

QString ControlerMontantAPrelever(bool ajustement, Currency montant, Currency calcule, Currency minimum, bool& question) {
    // Reset first, so that a value left by an earlier call cannot turn an acceptance or a plain
    // refusal into a question.
    question = false;
    if (montant < Currency()) return L("Le montant à prélever doit positif ou nul.");
    if (ajustement && montant > calcule) return L("Le montant à prélever ne doit pas être supérieur au reste dû.");
    // Zero is let through whatever the minimum, which allows a line to be withdrawn from
    // collection.
    if (montant != Currency() && montant < minimum) {
        question = true;
        return L("Le montant saisi est inférieur au montant minimum d'un prélèvement indiqué en paramètres de "
                 "l'établissement.");
    }
    return {};
}

}  // namespace qor::ledrin::direct_debits::run
