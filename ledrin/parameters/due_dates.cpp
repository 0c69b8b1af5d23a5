/*
 * Keeps a schedule of direct-debit due dates in memory and carries its changes to the database.
 * ChargerEcheances fills the list, the dialog's edits only move each entry's `etat`, and
 * InsererEcheance turns those states into deletes, updates and inserts. Enregistree then resets
 * the states, and must run only after the commit, because a rolled-back save still needs them.
 * ControlerEcheance checks an entry against the list and the bank calendar without changing
 * either, so its caller applies the edit afterwards.
 */
#include "ledrin/parameters/due_dates.h"

#include <algorithm>
#include <stdexcept>

#include "framework/main_data_module.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::parameters {

using Etat = TLignesEcheance::Etat;

namespace {

// The sort is stable, so entries on the same day keep their relative order. Entries marked removed
// are sorted along with the others.
void Trier(std::vector<TLignesEcheance>& v) {
    std::stable_sort(v.begin(), v.end(),
                     [](const TLignesEcheance& a, const TLignesEcheance& b) { return a.dateReglement < b.dateReglement; });
}

// An advance has its quarter and exercise forced to 0 whatever the caller passes: (false, 2, 2024)
// stores "AV", 0, 0. `etat` is left to the caller.
void Regler(TLignesEcheance& e, const QDate& date, bool ajustement, int trimestre, int exercice) {
    e.dateReglement = date;
    e.avanceAjust = ajustement ? QStringLiteral("AJ") : QStringLiteral("AV");
    e.trimestre = ajustement ? trimestre : 0;
    e.exercice = ajustement ? exercice : 0;
}

}  // namespace

// Returns copies whose positions differ from those in `echeances` once an entry is marked removed:
// with A removed and B kept, B is at 0 here but at 1 for Modifier and Supprimer.
std::vector<TLignesEcheance> TListeEcheances::Visibles() const {
    std::vector<TLignesEcheance> r;
    for (const auto& e : echeances)
        if (e.etat != Etat::Supprime) r.push_back(e);
    return r;
}

bool TListeEcheances::ExisteDateEcheance(const QDate& date) const {
    return std::any_of(echeances.begin(), echeances.end(),
                       [&](const TLignesEcheance& e) { return e.etat != Etat::Supprime && e.dateReglement == date; });
}

bool TListeEcheances::ExisteAjustement(int trimestre, int exercice, int exclu) const {
    for (std::size_t i = 0; i < echeances.size(); ++i) {
        const auto& e = echeances[i];
        // With `exclu` at -1 no position matches, so every entry is compared.
        if (static_cast<int>(i) == exclu || e.etat == Etat::Supprime || !e.Ajustement()) continue;
        if (e.trimestre == trimestre && e.exercice == exercice) return true;
    }
    return false;
}

void TListeEcheances::Ajouter(const QDate& date, bool ajustement, int trimestre, int exercice) {
    TLignesEcheance e;
    Regler(e, date, ajustement, trimestre, exercice);
    e.etat = Etat::Nouveau;
    echeances.push_back(e);
    Trier(echeances);
}

bool TListeEcheances::Modifier(std::size_t index, const QDate& date, bool ajustement, int trimestre, int exercice) {
    if (index >= echeances.size()) return false;
    TLignesEcheance& e = echeances[index];
    if (e.lancee) return false;
    // The copy taken before Regler lets an edit that changes no value leave the state alone, which
    // spares an UPDATE at the save.
    TLignesEcheance avant = e;
    Regler(e, date, ajustement, trimestre, exercice);
    const bool change = avant.dateReglement != e.dateReglement || avant.avanceAjust != e.avanceAjust ||
                        avant.trimestre != e.trimestre || avant.exercice != e.exercice;
    // A new entry stays Nouveau even when edited, because it has no stored row to update and must
    // still be inserted.
    if (change && e.etat != Etat::Nouveau) e.etat = Etat::Modifie;
    // Sorting may move the entry, so neither `index` nor the reference `e` can be relied on to
    // designate it after this.
    Trier(echeances);
    return true;
}

bool TListeEcheances::Supprimer(std::size_t index) {
    if (index >= echeances.size() || echeances[index].lancee) return false;
    // Erasing shifts the later indexes down by one, whereas marking leaves them as they are. A
    // stored entry must stay in the list because its id is needed for the DELETE.
    if (echeances[index].etat == Etat::Nouveau) echeances.erase(echeances.begin() + static_cast<std::ptrdiff_t>(index));
    else echeances[index].etat = Etat::Supprime;
    return true;
}

void TListeEcheances::Enregistree() {
    echeances.erase(std::remove_if(echeances.begin(), echeances.end(),
                                   [](const TLignesEcheance& e) { return e.etat == Etat::Supprime; }),
                    echeances.end());
    // With every state back to Inchange, another call to InsererEcheance on the unedited list
    // writes nothing.
    for (auto& e : echeances) e.etat = Etat::Inchange;
}

TListeEcheances ChargerEcheances(TdmMain& dm, const QString& etablissement, int annee) {
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT ECHEANCE_PRELEVEMENT_ID, DATE_REGLEMENT, AVANCE_AJUST, TRIMESTRE, "
                                              "EXERCICE, DATE_LANCEMENT FROM ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID = "
                                              ":E AND DATE_REGLEMENT >= :D ORDER BY DATE_REGLEMENT"),
                               {{QStringLiteral("E"), etablissement}, {QStringLiteral("D"), QDate(annee, 1, 1)}});
    TListeEcheances l;
    for (; !q->Eof(); q->Next()) {
        TLignesEcheance e;
        e.id = q->Fields(0).AsLargeInt();
        e.dateReglement = q->Fields(1).AsDate();
        // A missing kind counts as an advance. The trim matters because Ajustement() compares with
        // exactly "AJ", and padding would make it fail.
        e.avanceAjust = q->Fields(2).IsNull() ? QStringLiteral("AV") : q->Fields(2).AsString().trimmed();
        e.trimestre = q->Fields(3).IsNull() ? 0 : static_cast<int>(q->Fields(3).AsInteger());
        e.exercice = q->Fields(4).IsNull() ? 0 : static_cast<int>(q->Fields(4).AsInteger());
        e.lancee = !q->Fields(5).IsNull();
        l.echeances.push_back(e);
    }
    return l;
}

bool InsererEcheance(TdmMain& dm, const QString& etablissement, const TListeEcheances& liste) {
    if (!dm.InTransaction()) throw std::logic_error("due dates are written inside the save's transaction");
    db::Connection& c = dm.MyConnection();
    // An advance is written with quarter 0 and a NULL exercise, which ChargerEcheances reads back
    // as 0.
    const auto valeurs = [&](const TLignesEcheance& e, std::int64_t id) {
        return db::NamedValues{{QStringLiteral("ID"), id},
                               {QStringLiteral("D"), e.dateReglement},
                               {QStringLiteral("K"), e.avanceAjust},
                               {QStringLiteral("T"), e.Ajustement() ? e.trimestre : 0},
                               {QStringLiteral("X"), e.Ajustement() ? db::Value(e.exercice) : db::Value()},
                               {QStringLiteral("E"), etablissement}};
    };
    // Deletions first, so that a due date may take the day of one removed in the same save.
    for (const auto& e : liste.echeances)
        if (e.etat == Etat::Supprime && e.id > 0 &&
            db::Run(c, QStringLiteral("DELETE FROM ECHEANCES_PRELEVEMENTS WHERE ECHEANCE_PRELEVEMENT_ID = :ID AND "
                                      "ETABLISSEMENT_ID = :E AND DATE_LANCEMENT IS NULL"),
                    {{QStringLiteral("ID"), e.id}, {QStringLiteral("E"), etablissement}}) == 0)
            return false;
    // The launch date is tested within the UPDATE itself, so a run that used the row since loading
    // gives zero rows and false. Earlier statements of this call may already have written, hence
    // the rollback expected from the caller.
    for (const auto& e : liste.echeances)
        if (e.etat == Etat::Modifie &&
            db::Run(c, QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_REGLEMENT = :D, AVANCE_AJUST = :K, TRIMESTRE = "
                                      ":T, EXERCICE = :X WHERE ECHEANCE_PRELEVEMENT_ID = :ID AND ETABLISSEMENT_ID = :E AND "
                                      "DATE_LANCEMENT IS NULL"),
                    valeurs(e, e.id)) == 0)
            return false;
    for (const auto& e : liste.echeances)
        if (e.etat == Etat::Nouveau)
            db::Run(c, QStringLiteral("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, "
                                      "DATE_REGLEMENT, AVANCE_AJUST, TRIMESTRE, EXERCICE) VALUES (:ID, :E, :D, :K, :T, :X)"),
                    valeurs(e, dm.GetNewId()));
    return true;
}

QString StatutCalendrierBDF(TdmMain& dm, const QDate& date) {
    auto q = db::OpenStatement(dm.MyConnection(), QStringLiteral("SELECT STATUT FROM CALENDRIER_BDF WHERE DATE_BDF = :D"),
                               {{QStringLiteral("D"), date}});
    if (q->IsEmpty()) return QStringLiteral("F");
    const QString s = q->Fields(0).AsString();
    // A blank status becomes one space, which ControlerEcheance takes neither as closed nor as
    // undetermined.
    return s.isEmpty() ? QStringLiteral(" ") : s.left(1);
}

ControleEcheance ControlerEcheance(TdmMain& dm, const TListeEcheances& liste, int index, const QDate& date, bool ajustement,
                                   int trimestre, int exercice, int annee) {
    ControleEcheance r;
    // The date is checked only for a new entry, first against the list, which needs no query, then
    // against the calendar.
    if (index < 0) {
        if (liste.ExisteDateEcheance(date)) {
            r.refus = QStringLiteral("Cette date a déjà été saisie.");
            return r;
        }
        const QString statut = StatutCalendrierBDF(dm, date);
        if (statut == QLatin1String("F")) {
            r.refus = QStringLiteral("La Banque de France est fermée ce jour là.");
            return r;
        }
        // Unlike a refusal this does not return: the adjustment checks still run, so `question`
        // and `refus` may both be set and the caller should look at `refus` first.
        if (statut == QLatin1String("I"))
            r.question = QStringLiteral("A cette date nous ne savons pas si la Banque de France est ouverte. Validez-vous "
                                        "cette date ? ");
    }
    if (ajustement) {
        if (exercice == 0) {
            r.refus = QStringLiteral("Vous devez saisir l'exercice du trimestre de l'ajustement.");
            return r;
        }
        // With `annee` 2024, exercises 2023 to 2025 pass and 2022 is refused. Zero was caught
        // above to get its own message.
        if (exercice < annee - 1 || exercice > annee + 1) {
            r.refus = QStringLiteral("L'exercice du trimestre de l'ajustement doit être %1, %2 ou %3")
                          .arg(annee - 1)
                          .arg(annee)
                          .arg(annee + 1);
            return r;
        }
        // Passing `index` keeps an adjustment being edited from being counted as its own
        // duplicate.
        if (liste.ExisteAjustement(trimestre, exercice, index)) {
            r.refus = QStringLiteral("Un ajustement a déjà été saisi pour ce trimestre et cette année d'exercice.");
            return r;
        }
    }
    return r;
}

}  // namespace qor::ledrin::parameters
