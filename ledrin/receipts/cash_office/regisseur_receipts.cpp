// Régisseur receipts awaiting posting. Every value is bound; each write under the guard.
#include "ledrin/receipts/cash_office/regisseur_receipts.h"

#include <algorithm>

#include "framework/exceptions.h"
#include "framework/id_blocks.h"
#include "framework/tools.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "ledrin/receipts/cash_office/receivable_numbers.h"
#include "ledrin/receipts/receipts.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/report/dataset_source.h"

namespace qor::ledrin::cash_office {

namespace {

// Casts the 64-bit id to long long, the type from which a db::Value is built throughout this code.
// Ids bound to a statement go through here, so a new query should do the same rather than pass the
// std::int64_t directly.
db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// Takes an amount off the receipt and its journal, and gives the receipt the state of its lines.
void retirerMontant(db::Connection& c, std::int64_t encaissementId, std::int64_t receptionId, Currency montant) {
    // The subtraction is done by the database on the stored amount, not on a figure read earlier.
    // The caller must already hold the transaction and have the receipt row locked, because
    // nothing here checks that the receipt is still unposted.
    db::Run(c, QStringLiteral("UPDATE ENCAISSEMENTS_VAVUV SET MONTANT = MONTANT - :m WHERE ENCAISSEMENT_VAVUV_ID = :e"),
            {{QStringLiteral("m"), montant}, {QStringLiteral("e"), I(encaissementId)}});
    // The journal total of the reception must fall by the same amount as the receipt, in the same
    // transaction, or the reception would no longer equal the sum of its receipts.
    db::Run(c, QStringLiteral("UPDATE RECEPTIONS_VAVUV SET TOTAL_JOURNAL = TOTAL_JOURNAL - :m WHERE RECEPTION_VAVUV_ID = :r"),
            {{QStringLiteral("m"), montant}, {QStringLiteral("r"), I(receptionId)}});
}

// The test is on the fifth character: "230140012" qualifies, "230150012" does not. The size check
// comes first because at(4) needs at least five characters, so a short or empty number simply
// gives false.
bool estRecetteExterne(const QString& numero) { return numero.size() >= 5 && numero.at(4) == QLatin1Char('4'); }

// Why the line `l` waits "A modifier" (LibelleMotif's codes), over its receivable `c` and that
// receivable's current version `v`, both left-joined: the reception kept only the state, so the
// reason is read from what they hold now, in the order the reception judged them.
QString motifSql(const QString& l, const QString& c, const QString& v) {
    // The first matching WHEN wins, so the order matters. A linked line whose receivable has no
    // current version falls in 'N' through the left join, before any amount is compared. For a
    // total of 100 with 50 realised, a line of 60 gives 'D' because 60 > 50, while a line of 40
    // gives 'C': alone it would fit. The aliases passed in must be those of the calling query's
    // own joins.
    return QStringLiteral(
        "CASE WHEN %1.ETAT <> 'R' THEN NULL WHEN %1.CREANCE_ID IS NULL THEN 'I' "
        "WHEN %3.CREANCE_ID IS NULL OR COALESCE(%3.ANNULEE, 'N') <> 'N' THEN 'N' "
        "WHEN COALESCE(%2.EN_ATTENTE, 'N') <> 'N' THEN 'T' "
        "WHEN %1.MONTANT > %3.MONTANT_TOTAL - %2.MONTANT_REALISE THEN 'D' ELSE 'C' END")
        .arg(l, c, v);
}

}  // namespace

// Sums the current lines and leaves `retirees` out; EnregistrerEncaissement refuses the save
// unless this equals the receipt's amount. An edition without lines gives zero.
Currency EditionEncaissement::Total() const {
    Currency t;
    for (const auto& l : lignes) t += l.montant;
    return t;
}

// Lines without a receivable are skipped, and a number used by two lines appears twice.
// RechercherCreances relies on this: taking one occurrence out for the edited line still leaves
// the other line's use in place.
QStringList EditionEncaissement::NumerosUtilises() const {
    QStringList r;
    for (const auto& l : lignes)
        if (!l.numeroCreance.isEmpty()) r << l.numeroCreance;
    return r;
}

// A stored line must still be deleted at the save, so it moves to `retirees`; a line that was only
// typed just disappears. An index past the end is ignored.
void EditionEncaissement::Retirer(std::size_t index) {
    if (index >= lignes.size()) return;
    // Copied before the erase, which destroys the element in the vector.
    LigneEdition l = lignes[index];
    lignes.erase(lignes.begin() + static_cast<std::ptrdiff_t>(index));
    // The amount goes to zero but montantAffecte stays, since it is what the save gives back to
    // the receivable. A line in state 'R' had counted nothing there, so its montantAffecte is
    // cleared too and nothing is given back.
    l.montant = Currency();
    if (l.etat == QLatin1String("R")) l.montantAffecte = Currency();
    if (l.Stockee()) retirees.push_back(std::move(l));
}

// Puts the typed values in the line at `index`, or appends a new line when the index is out of
// range, such as -1, and returns the position used. The caller's `saisie` supplies only the
// entered fields; the identity of the stored row and the amounts it had at reading are kept from
// the existing line.
std::size_t EditionEncaissement::Prendre(int index, const LigneEdition& saisie) {
    LigneEdition l;
    if (index >= 0 && static_cast<std::size_t>(index) < lignes.size()) {
        l = lignes[static_cast<std::size_t>(index)];
        // A line to correct counted nothing in its receivable: once taken it counts its whole amount.
        if (l.etat == QLatin1String("R")) l.montantAffecte = Currency();
        // Taken before the fields are overwritten below, to tell a line that loses its receivable
        // from one that had none.
        const bool avaitCreance = l.creanceId > 0;
        if (l.Stockee() && ((saisie.creanceId > 0 && saisie.creanceId != l.creanceId) || (avaitCreance && saisie.creanceId <= 0))) {
            LigneEdition ancienne = l;
            ancienne.montant = Currency();
            retirees.push_back(std::move(ancienne));
            // Resetting the line drops its stored id and its initial values, so the save inserts
            // it and counts its whole amount.
            l = LigneEdition{};
        } else if (l.Stockee()) {
            // Same receivable, or none before and after: the row is kept and the save updates it.
            // Without this flag EnregistrerEncaissement would skip the line as unchanged.
            l.modifiee = true;
        }
    }
    // An id of zero or less is stored as 0, and the number is emptied with it, so that a line
    // never shows a receivable number without the link.
    l.creanceId = saisie.creanceId > 0 ? saisie.creanceId : 0;
    l.numeroCreance = l.creanceId > 0 ? saisie.numeroCreance : QString();
    l.compteId = saisie.compteId;
    l.numeroCompte = saisie.numeroCompte;
    l.reference = saisie.reference;
    l.montant = saisie.montant;
    l.recetteExterne = saisie.recetteExterne;
    // Any line taken becomes 'M', including one that was 'R'. This is what makes the save check it
    // against the amount left on its receivable.
    l.etat = QStringLiteral("M");
    if (index >= 0 && static_cast<std::size_t>(index) < lignes.size()) {
        lignes[static_cast<std::size_t>(index)] = std::move(l);
        return static_cast<std::size_t>(index);
    }
    lignes.push_back(std::move(l));
    return lignes.size() - 1;
}

// Joins a newly typed line to a retired stored line on the same receivable, so the save updates
// the old row instead of inserting one and deleting the other. It must run before
// EnregistrerEncaissement, which does not call it. Example: a receivable of 100 fully realised by
// a stored line of 100, removed then typed again. Unjoined, the check sees 100 - 0 + 100 and
// refuses; joined, it sees 100 - 100 + 100 and accepts.
void EditionEncaissement::ReprendreRetirees() {
    for (auto& l : lignes) {
        // Lines already tied to a stored row keep it, and lines without a receivable have no
        // number to match on.
        if (l.Stockee() || l.numeroCreance.isEmpty()) continue;
        for (auto r = retirees.begin(); r != retirees.end(); ++r) {
            if (r->numeroCreance != l.numeroCreance) continue;
            // The id and the initial values go together: ControlerLigneEncaissement compares the
            // row of this id with montantInitial and the initial receivable, so taking one without
            // the others would look like a change made by another user.
            l.id = r->id;
            l.modifiee = true;
            l.montantAffecte = r->montantAffecte;
            l.montantInitial = r->montantInitial;
            l.creanceIdInitial = r->creanceIdInitial;
            l.compteIdInitial = r->compteIdInitial;
            // Each retired row can be taken back by one line only. The erase invalidates `r`, so
            // the loop must be left at once.
            retirees.erase(r);
            break;
        }
    }
}

// Builds the editing state from the lines as read. What is set here as initial is what the save
// later compares with the base to detect a change made in between.
EditionEncaissement EditionDe(const std::vector<LigneRegisseur>& lignes) {
    EditionEncaissement e;
    for (const auto& r : lignes) {
        LigneEdition l;
        l.id = r.id;
        l.creanceId = l.creanceIdInitial = r.creanceId;
        l.numeroCreance = r.creanceId > 0 ? r.numeroCreance : QString();
        l.compteId = l.compteIdInitial = r.compteId;
        l.numeroCompte = r.numeroCompte;
        l.reference = r.reference;
        l.etat = r.etat;
        // The three amounts start equal but then part ways: `montant` follows the typing,
        // montantAffecte is what the save takes off the receivable before adding the new amount,
        // and montantInitial stays as read. For a line in state 'R' montantAffecte is too high at
        // this point; Prendre and Retirer clear it when they touch the line.
        l.montant = l.montantAffecte = l.montantInitial = r.montant;
        l.recetteExterne = r.recetteExterne;
        e.lignes.push_back(std::move(l));
    }
    return e;
}

// Returns the number of an older receivable to use in place of `numero`, or an empty string when
// the choice may stand. `candidats` must be in number order, as RechercherCreancesSerie gives
// them, because the walk starts from the front. With no candidate, or a number that
// estRecetteExterne rejects, there is nothing to propose.
QString RegleCreanceAncienne(const QString& numero, const std::vector<CreanceSerie>& candidats,
                             const std::vector<LigneEdition>& lignes) {
    if (!estRecetteExterne(numero) || candidats.empty()) return {};
    // The first candidate is the proposal as long as no line of the receipt uses it. If it is the
    // chosen number itself, the function ends with an empty answer.
    QString proposition = candidats.front().numero;
    bool laisseOuverte = false;
    for (std::size_t i = 0; i < candidats.size(); ++i) {
        const CreanceSerie& c = candidats[i];
        // The walk stops at the chosen number: candidates after it have no say.
        if (c.numero == numero) break;
        // What the receipt's lines put on this candidate, all of them.
        Currency surCandidat;
        bool touchee = false;
        for (const auto& l : lignes)
            if (l.numeroCreance == c.numero) {
                surCandidat += l.montant;
                touchee = true;
            }
        // Example with a first candidate of 100, 40 of it realised. Lines putting 30 on it reach
        // 70 < 100, so it is still open and proposed again. Lines putting 60 on it reach 100, so
        // it is filled and the walk goes on to the next candidate.
        if (touchee && c.montantRealise + surCandidat < c.montantTotal) {
            laisseOuverte = true;
            proposition = c.numero;
            break;
        }
        // A filled candidate hands the proposal to the next one, which is then examined in its
        // turn. A candidate that no line uses ends the walk and remains the proposal.
        if (touchee && i + 1 < candidats.size()) proposition = candidats[i + 1].numero;
        else break;
    }
    // An empty result means the chosen number is the one the walk arrived at.
    if (laisseOuverte || proposition != numero) return proposition;
    return {};
}

// True when another line of the receipt uses a number that is the same after its first two
// characters but higher in those two. With "230140012" at `index`, a line on "240140012" gives
// true because 24 > 23; one on "240140013" does not, its ending being different.
bool CreancePlusRecenteUtilisee(const std::vector<LigneEdition>& lignes, std::size_t index) {
    if (index >= lignes.size()) return false;
    const QString& n = lignes[index].numeroCreance;
    if (!estRecetteExterne(n)) return false;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        const QString& autre = lignes[i].numeroCreance;
        // The size check drops lines without a receivable, whose number is empty. The line itself
        // is skipped by position, so a second line on the same number is still compared, and gives
        // nothing since the two prefixes are equal.
        if (i == index || autre.size() < 2 || autre.mid(2) != n.mid(2)) continue;
        if (autre.left(2).toInt() > n.left(2).toInt()) return true;
    }
    return false;
}

QString LibelleEtat(const QString& etat) {
    if (etat == QLatin1String("A")) return QStringLiteral("Admis");
    if (etat == QLatin1String("R")) return QStringLiteral("A modifier");
    if (etat == QLatin1String("M")) return QString::fromUtf8("Modifié");
    // An unknown code is shown as it stands rather than hidden. The comparison is exact, so
    // callers trim the database value first.
    return etat;
}

// Turns the codes produced by motifSql, one or several separated by commas, into a sentence. The
// output follows the order of the table below, not that of `codes`: "D,N" gives the cancelled
// reason first. Repeated codes print once, unknown ones are ignored, and no code gives an empty
// string.
QString LibelleMotif(const QString& codes, std::optional<Currency> reste) {
    struct Motif {
        char code;
        const char* texte;
    };
    static const Motif motifs[] = {
        {'I', "Créance introuvable ou nature de recette indéterminée"},
        {'N', "Créance annulée"},
        {'T', "Créance en attente"},
        {'D', "Montant supérieur au reste à réaliser de la créance"},
        {'C', "Lignes du transfert supérieures au reste à réaliser de la créance"}};
    // SkipEmptyParts makes an empty string an empty list instead of a list holding one empty code.
    const QStringList presents = codes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList r;
    for (const Motif& m : motifs) {
        if (!presents.contains(QString(QLatin1Char(m.code)))) continue;
        QString t = QString::fromUtf8(m.texte);
        // The amount left is added to reason 'D' alone. The grid passes none, since its codes may
        // come from several receivables; RechercherLignesEncaissement passes the one of the line.
        if (m.code == 'D' && reste) t += QStringLiteral(" (") + MontantToStr(*reste) + QLatin1Char(')');
        r << t;
    }
    return r.join(QStringLiteral(" ; "));
}

TdmEncaissementRegisseur::TdmEncaissementRegisseur(TdmMain& dm, const SessionContext& ctx)
    : qrGrilleVisu(&dm.MyConnection()), dm_(dm), ctx_(ctx) {
    // The handlers change what the grid displays, while the fields keep their raw values. They are
    // registered by column name, so the aliases in requeteGrille must keep these names.
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("MONTANT"), [](const db::Field& f) {
        return f.IsNull() ? QString() : MontantToStr(f.AsCurrency());
    });
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("ETAT"), [](const db::Field& f) { return LibelleEtat(f.AsString().trimmed()); });
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("MOTIF"), [](const db::Field& f) { return LibelleMotif(f.AsString()); });
}

bool TdmEncaissementRegisseur::droitEcriture() const {
    // A session without a user counts as having the right. The three writing methods ask here
    // before opening their transaction and return 249 on a refusal.
    return !ctx_.user || ctx_.user->GetNiveauAcces(QStringLiteral("ActionEncRegisseurAttente")) == fmReadWrite;
}

QString TdmEncaissementRegisseur::requeteGrille(const QString& etablissementId, std::int64_t regisseurId, int tri,
                                                const QString& numeroCheque,
                                                db::NamedValues& valeurs) const {
    // Shared by the live grid and by DefinirRequeteGrilleVisu, so that both select the same
    // receipts. MOTIF gathers the distinct reasons of the receipt's lines in state 'R' and is NULL
    // when there are none. The establishment is tested both on the authorisation and on the
    // receipt, so a receipt whose two sides differ is left out.
    QString sql = QStringLiteral(
        "SELECT E.ENCAISSEMENT_VAVUV_ID, E.NUMERO, E.TIREUR AS PARTIE_VERSANTE, E.MONTANT, G.NUMERO AS COMPTE_PAIEMENT, "
        "E.DATE_SAISIE, E.NUMERO_CHEQUE, E.ETAT, E.RECEPTION_VAVUV_ID, "
        "(SELECT GROUP_CONCAT(DISTINCT ") + motifSql(QStringLiteral("ML"), QStringLiteral("MC"), QStringLiteral("MV")) +
        QStringLiteral(" SEPARATOR ',') FROM LIGNES_ENCAISSEMENTS ML LEFT JOIN CREANCES MC ON MC.CREANCE_ID = ML.CREANCE_ID "
        "LEFT JOIN VERSIONS_CREANCES MV ON MV.CREANCE_ID = ML.CREANCE_ID AND MV.ARCHIVE = 'N' "
        "WHERE ML.ENCAISSEMENT_VAVUV_ID = E.ENCAISSEMENT_VAVUV_ID AND ML.ETAT = 'R') AS MOTIF FROM ENCAISSEMENTS_VAVUV E "
        "JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID "
        "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
        "JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = E.COMPTE_CG_ID "
        "WHERE E.DATE_VALIDATION IS NULL AND H.ETABLISSEMENT_ID = :e AND ET.ETABLISSEMENT_ID = :e AND H.REGISSEUR_ID = :r");
    // Replaces whatever the caller had in `valeurs`. The name :e appears twice in the text and is
    // given once.
    valeurs = {{QStringLiteral("e"), etablissementId}, {QStringLiteral("r"), I(regisseurId)}};
    if (!numeroCheque.trimmed().isEmpty()) {
        // The condition is added only for a non-blank cheque number, and its value with it, so
        // that the placeholders and the bound values stay matched.
        sql += QStringLiteral(" AND E.NUMERO_CHEQUE = :ch");
        valeurs.push_back({QStringLiteral("ch"), numeroCheque.trimmed()});
    }
    // 1 sorts by payer, any other value by receipt number. The id comes last so that receipts with
    // the same payer and number keep a fixed order from one reading to the next.
    sql += tri == 1 ? QStringLiteral(" ORDER BY E.TIREUR, E.NUMERO, E.ENCAISSEMENT_VAVUV_ID")
                    : QStringLiteral(" ORDER BY E.NUMERO, E.TIREUR, E.ENCAISSEMENT_VAVUV_ID");
    return sql;
}

void TdmEncaissementRegisseur::OuvrirGrilleVisu(const QString& etablissementId, std::int64_t regisseurId, int tri,
                                                const QString& numeroCheque) {
    // The refresh is left out inside a transaction, so that a read made there stays within what
    // that transaction sees.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    db::NamedValues valeurs;
    const QString sql = requeteGrille(etablissementId, regisseurId, tri, numeroCheque, valeurs);
    // The query is closed before its text is changed, and the values are bound after SetSQL
    // because the placeholders belong to the new text.
    qrGrilleVisu.Close();
    qrGrilleVisu.SetSQL(sql);
    db::Bind(qrGrilleVisu, valeurs);
    qrGrilleVisu.Open();
}

// Same selection as the grid, returned as plain values. The fields are read by position, so a
// column added or moved in requeteGrille's SELECT must be followed here. The reasons, in the tenth
// column, are not read.
std::vector<EncaissementRegisseur> TdmEncaissementRegisseur::DefinirRequeteGrilleVisu(const QString& etablissementId,
                                                                                      std::int64_t regisseurId, int tri,
                                                                                      const QString& numeroCheque) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    db::NamedValues v;
    const QString sql = requeteGrille(etablissementId, regisseurId, tri, numeroCheque, v);
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    std::vector<EncaissementRegisseur> r;
    for (q->First(); !q->Eof(); q->Next()) {
        EncaissementRegisseur e;
        e.id = q->Fields(0).AsLargeInt();
        e.numero = static_cast<int>(q->Fields(1).AsInteger());
        e.partieVersante = q->Fields(2).AsString().trimmed();
        e.montant = q->Fields(3).AsCurrency();
        e.comptePaiement = q->Fields(4).AsString().trimmed();
        // A receipt without an entry date keeps the default date of the structure.
        if (!q->Fields(5).IsNull()) e.dateSaisie = q->Fields(5).AsDate();
        e.numeroCheque = q->Fields(6).AsString().trimmed();
        e.etat = q->Fields(7).AsString().trimmed();
        e.receptionId = q->Fields(8).AsLargeInt();
        r.push_back(std::move(e));
    }
    return r;
}

// Reads the receipt again only if it is still unposted and still has the amount the caller saw. An
// empty result covers three cases without telling them apart: the receipt is gone, it was posted,
// or its amount changed.
std::optional<EncaissementRegisseur> TdmEncaissementRegisseur::ControlerEncaissement(std::int64_t id, Currency montant) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT E.RECEPTION_VAVUV_ID, E.NUMERO, E.MONTANT, E.TIREUR, E.ETAT, E.NUMERO_CHEQUE, E.DATE_SAISIE, G.NUMERO, "
        "G.LIBELLE FROM ENCAISSEMENTS_VAVUV E LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = E.COMPTE_CG_ID "
        "WHERE E.ENCAISSEMENT_VAVUV_ID = :id AND E.DATE_VALIDATION IS NULL AND E.MONTANT = :m"),
        {{QStringLiteral("id"), I(id)}, {QStringLiteral("m"), montant}});
    if (q->IsEmpty()) return std::nullopt;
    EncaissementRegisseur e;
    e.id = id;
    e.receptionId = q->Fields(0).AsLargeInt();
    e.numero = static_cast<int>(q->Fields(1).AsInteger());
    e.montant = q->Fields(2).AsCurrency();
    e.partieVersante = q->Fields(3).AsString().trimmed();
    e.etat = q->Fields(4).AsString().trimmed();
    e.numeroCheque = q->Fields(5).AsString().trimmed();
    if (!q->Fields(6).IsNull()) e.dateSaisie = q->Fields(6).AsDate();
    e.comptePaiement = q->Fields(7).AsString().trimmed();
    e.compteLibelle = q->Fields(8).AsString().trimmed();
    return e;
}

// For a line tied to a receivable, the account and reference come from the receivable's current
// version; otherwise they come from the line's own row, the save leaving those two columns NULL on
// a tied line. The condition ARCHIVE = 'N' sits in the join and not in the WHERE, so a line whose
// receivable has no current version is still returned.
std::vector<LigneRegisseur> TdmEncaissementRegisseur::RechercherLignesEncaissement(std::int64_t id) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT L.LIGNE_ENCAISSEMENT_ID, COALESCE(L.CREANCE_ID, 0), C.NUMERO, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN L.COMPTE_CG_ID ELSE V.COMPTE_CG_ID END, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN G.NUMERO ELSE GV.NUMERO END, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN L.REFERENCE ELSE V.REFERENCE END, L.MONTANT, L.ETAT, L.RECETTE_EXTERNE, ") +
        motifSql(QStringLiteral("L"), QStringLiteral("C"), QStringLiteral("V")) + QStringLiteral(
        ", V.MONTANT_TOTAL - C.MONTANT_REALISE FROM LIGNES_ENCAISSEMENTS L LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID "
        "LEFT JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = L.CREANCE_ID AND V.ARCHIVE = 'N' "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = L.COMPTE_CG_ID LEFT JOIN COMPTES_CG GV ON GV.COMPTE_CG_ID = V.COMPTE_CG_ID "
        "WHERE L.ENCAISSEMENT_VAVUV_ID = :id ORDER BY L.LIGNE_ENCAISSEMENT_ID"),
        {{QStringLiteral("id"), I(id)}});
    std::vector<LigneRegisseur> r;
    for (q->First(); !q->Eof(); q->Next()) {
        LigneRegisseur l;
        l.id = q->Fields(0).AsLargeInt();
        l.creanceId = q->Fields(1).AsLargeInt();
        l.numeroCreance = q->Fields(2).AsString().trimmed();
        // The account is NULL for a free line without one or for a receivable without a current
        // version; 0 then stands for no account, as the save expects when it tests compteId <= 0.
        l.compteId = q->Fields(3).IsNull() ? 0 : q->Fields(3).AsLargeInt();
        l.numeroCompte = q->Fields(4).AsString().trimmed();
        l.reference = q->Fields(5).AsString().trimmed();
        l.montant = q->Fields(6).AsCurrency();
        l.etat = q->Fields(7).AsString().trimmed();
        l.recetteExterne = q->Fields(8).AsString() == QLatin1String("O");
        // Column 10 is the amount left on the receivable. It is NULL when there is no receivable
        // or no current version, and the reason is then written without an amount.
        l.motif = LibelleMotif(q->Fields(9).AsString(),
                               q->Fields(10).IsNull() ? std::nullopt : std::optional<Currency>(q->Fields(10).AsCurrency()));
        r.push_back(std::move(l));
    }
    return r;
}

// Deletes one line and puts back everything it had moved: the realised amount of its receivable,
// the receipt's amount, the journal total and the receipt's state. Returns 0 on success, 249
// without the right, 219 when the line is gone, 276 when the receipt is posted, 229 when the
// amount is not the one read, and 240 on a conflict.
int TdmEncaissementRegisseur::SupprimerLigneEncaissement(std::int64_t ligneId, Currency montantLu) {
    if (!droitEcriture()) return 249;
    try {
        TransactionGuard trans(dm_);
        auto& c = dm_.MyConnection();
        // FOR UPDATE on the join locks the line and its receipt together, so neither can be
        // changed by another transaction between the checks below and the writes.
        auto l = db::OpenStatement(c, QStringLiteral(
            "SELECT L.ENCAISSEMENT_VAVUV_ID, COALESCE(L.CREANCE_ID, 0), L.MONTANT, L.ETAT, E.RECEPTION_VAVUV_ID, "
            "E.DATE_VALIDATION FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_VAVUV E "
            "ON E.ENCAISSEMENT_VAVUV_ID = L.ENCAISSEMENT_VAVUV_ID WHERE L.LIGNE_ENCAISSEMENT_ID = :l FOR UPDATE"),
            {{QStringLiteral("l"), I(ligneId)}});
        // These refusals all come before the first write, so leaving without a commit loses
        // nothing.
        if (l->IsEmpty()) return 219;
        if (!l->Fields(5).IsNull()) return 276;
        const std::int64_t encaissement = l->Fields(0).AsLargeInt(), creance = l->Fields(1).AsLargeInt(),
                           reception = l->Fields(4).AsLargeInt();
        const Currency montant = l->Fields(2).AsCurrency();
        // `montantLu` is what the user had on screen. A difference means the line was modified
        // since, and the deletion is refused rather than applied to a line the user has not seen.
        if (montant != montantLu) return 229;
        // Only what the line counted goes back: a line to correct counted nothing. A receipt left
        // without lines was changed by the accounting officer.
        // A cancelled receivable keeps its realised amount, as at the receipt window's save.
        if (creance != 0 && l->Fields(3).AsString().trimmed() != QLatin1String("R"))
            if (const auto realise = receipts::LireMontantRealise(dm_, creance, true))
                receipts::EcrireMontantRealise(dm_, creance, *realise - montant);
        // The delete must precede the state update below, which counts the lines that remain.
        db::Run(c, QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = :l"),
                {{QStringLiteral("l"), I(ligneId)}});
        retirerMontant(c, encaissement, reception, montant);
        // In MySQL a comparison is worth 0 or 1, so SUM(L.ETAT = 'R') counts the lines to correct.
        // One 'R' is enough for 'R', then one 'M' for 'M', otherwise 'A'. Example: deleting the
        // 'R' line of a receipt holding 'A', 'R' and 'M' leaves 'M'. COUNT(*) is tested first
        // because SUM over no row is NULL.
        db::Run(c, QStringLiteral(
            "UPDATE ENCAISSEMENTS_VAVUV E SET ETAT = (SELECT CASE WHEN COUNT(*) = 0 THEN 'M' "
            "WHEN SUM(L.ETAT = 'R') > 0 THEN 'R' WHEN SUM(L.ETAT = 'M') > 0 THEN 'M' ELSE 'A' END "
            "FROM LIGNES_ENCAISSEMENTS L WHERE L.ENCAISSEMENT_VAVUV_ID = E.ENCAISSEMENT_VAVUV_ID) "
            "WHERE E.ENCAISSEMENT_VAVUV_ID = :e"),
            {{QStringLiteral("e"), I(encaissement)}});
        trans.Commit();
    } catch (const EConcurrence&) {
        // Both kinds of conflict give the same code and leave the transaction uncommitted. Any
        // other exception goes on to the caller.
        return 240;
    } catch (const db::DbConflict&) {
        return 240;
    }
    return 0;
}

// Deletes a receipt with all its lines, under the same rights, checks and return codes as
// SupprimerLigneEncaissement. The amounts are given back per receivable before the lines go,
// because they are computed from those lines.
int TdmEncaissementRegisseur::SupprimerEncaissement(std::int64_t id, Currency montantLu) {
    if (!droitEcriture()) return 249;
    try {
        TransactionGuard trans(dm_);
        auto& c = dm_.MyConnection();
        auto e = db::OpenStatement(c, QStringLiteral(
            "SELECT RECEPTION_VAVUV_ID, MONTANT, DATE_VALIDATION FROM ENCAISSEMENTS_VAVUV WHERE ENCAISSEMENT_VAVUV_ID = :e "
            "FOR UPDATE"), {{QStringLiteral("e"), I(id)}});
        if (e->IsEmpty()) return 219;
        if (!e->Fields(2).IsNull()) return 276;
        if (e->Fields(1).AsCurrency() != montantLu) return 229;
        const std::int64_t reception = e->Fields(0).AsLargeInt();
        // Lines in state 'R' are left out, having counted nothing. Grouping makes one write per
        // receivable: two lines of 20 and 30 on the same one give a single decrease of 50.
        auto s = db::OpenStatement(c, QStringLiteral(
            "SELECT CREANCE_ID, SUM(MONTANT) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID = :e "
            "AND CREANCE_ID IS NOT NULL AND ETAT <> 'R' GROUP BY CREANCE_ID ORDER BY CREANCE_ID FOR UPDATE"),
            {{QStringLiteral("e"), I(id)}});
        std::vector<std::pair<std::int64_t, Currency>> sommes;
        // The sums are copied out first, so the loop that follows runs its own statements without
        // depending on this result still being open.
        for (s->First(); !s->Eof(); s->Next()) sommes.emplace_back(s->Fields(0).AsLargeInt(), s->Fields(1).AsCurrency());
        // A cancelled receivable keeps its realised amount, as at the receipt window's save.
        for (const auto& [creance, somme] : sommes)
            if (const auto realise = receipts::LireMontantRealise(dm_, creance, true))
                receipts::EcrireMontantRealise(dm_, creance, *realise - somme);
        db::Run(c, QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID = :e"), {{QStringLiteral("e"), I(id)}});
        // montantLu can be used here because it was found equal to the stored amount while the row
        // was locked. retirerMontant is not called, as the receipt it would reduce is deleted just
        // below.
        db::Run(c, QStringLiteral("UPDATE RECEPTIONS_VAVUV SET TOTAL_JOURNAL = TOTAL_JOURNAL - :m WHERE RECEPTION_VAVUV_ID = :r"),
                {{QStringLiteral("m"), montantLu}, {QStringLiteral("r"), I(reception)}});
        db::Run(c, QStringLiteral("DELETE FROM ENCAISSEMENTS_VAVUV WHERE ENCAISSEMENT_VAVUV_ID = :e"), {{QStringLiteral("e"), I(id)}});
        trans.Commit();
    } catch (const EConcurrence&) {
        return 240;
    } catch (const db::DbConflict&) {
        return 240;
    }
    return 0;
}

// Lists the establishments that keep accounts and receipts, are open to the user and have a
// transferred, unclosed authorisation of a type other than 'RA'. The agency comes first through
// RANG, the others by code.
std::vector<Etablissement> TdmEncaissementRegisseur::RechercherEtablissements() {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // Without a user the id is -1, and the test :u < 0 in the query then switches the access
    // filter off.
    const long long utilisateur = ctx_.user ? ctx_.user->UtilisateurId() : -1;
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT E.ETABLISSEMENT_ID, E.PATRONYME, CASE WHEN E.ETABLISSEMENT_ID = E.AGENCE_ID THEN 1 ELSE 2 END AS RANG "
        "FROM ETABLISSEMENTS E WHERE E.COMPTA_GENE = 'O' AND E.ENCAISSEMENTS = 'O' "
        "AND (:u < 0 OR EXISTS (SELECT 1 FROM ACCEDE A WHERE A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND A.UTILISATEUR_ID = :u)) "
        "AND EXISTS (SELECT 1 FROM HABILITATIONS_REGIES H WHERE H.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID "
        "AND H.TYPE_HABILITATION_ID <> 'RA' AND H.TRANSFERE = 'O' AND H.VALIDATION_CLOTURE = 'N') "
        "ORDER BY RANG, E.ETABLISSEMENT_ID"),
        {{QStringLiteral("u"), db::Value(utilisateur)}});
    std::vector<Etablissement> r;
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed()});
    return r;
}

// DISTINCT is needed because a régisseur with several open authorisations in the establishment
// would otherwise appear once for each.
std::vector<Regisseur> TdmEncaissementRegisseur::RechercherRegisseurs(const QString& etablissementId) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT DISTINCT R.REGISSEUR_ID, R.NOM FROM REGISSEURS R JOIN HABILITATIONS_REGIES H ON H.REGISSEUR_ID = R.REGISSEUR_ID "
        "WHERE H.ETABLISSEMENT_ID = :e AND H.TYPE_HABILITATION_ID IN ('RR', 'RRA') AND H.TRANSFERE = 'O' "
        "AND H.VALIDATION_CLOTURE = 'N' ORDER BY R.NOM, R.REGISSEUR_ID"),
        {{QStringLiteral("e"), etablissementId}});
    std::vector<Regisseur> r;
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed()});
    return r;
}

namespace {

// The establishment and régisseur of every receipt awaiting posting, as the list selects them.
const char* const kRegiesEnAttente =
    "SELECT DISTINCT H.ETABLISSEMENT_ID, H.REGISSEUR_ID FROM ENCAISSEMENTS_VAVUV E "
    "JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID "
    "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
    "JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID AND ET.ETABLISSEMENT_ID = H.ETABLISSEMENT_ID "
    "WHERE E.DATE_VALIDATION IS NULL";

}  // namespace

// Gives the position of the first establishment in the list that has receipts waiting, so that a
// choice can start there. 0 is also the answer when none is waiting or the list is empty, so it
// does not prove that there is something to post.
int TdmEncaissementRegisseur::PremierEnAttente(const std::vector<Etablissement>& etablissements) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(), QString::fromLatin1(kRegiesEnAttente));
    QStringList enAttente;
    for (q->First(); !q->Eof(); q->Next()) enAttente << q->Fields(0).AsString().trimmed();
    for (std::size_t i = 0; i < etablissements.size(); ++i)
        if (enAttente.contains(etablissements[i].id)) return static_cast<int>(i);
    return 0;
}

// The same search among the régisseurs of one establishment, with the same meaning of 0.
int TdmEncaissementRegisseur::PremierEnAttente(const QString& etablissementId, const std::vector<Regisseur>& regisseurs) {
    // The shared query ends inside its WHERE clause, which is why a condition can simply be
    // appended. Adding an ORDER BY to that text would break this call.
    auto q = db::OpenStatement(dm_.MyConnection(), QString::fromLatin1(kRegiesEnAttente) +
                                                       QStringLiteral(" AND H.ETABLISSEMENT_ID = :e"),
                               {{QStringLiteral("e"), etablissementId}});
    std::vector<std::int64_t> enAttente;
    for (q->First(); !q->Eof(); q->Next()) enAttente.push_back(q->Fields(1).AsLargeInt());
    for (std::size_t i = 0; i < regisseurs.size(); ++i)
        if (std::find(enAttente.begin(), enAttente.end(), regisseurs[i].id) != enAttente.end()) return static_cast<int>(i);
    return 0;
}

// Uses the same joins and conditions as the grid, so each number offered finds at least one
// receipt there. The test <> '' also drops NULL cheque numbers, since comparing NULL is never true
// in SQL.
QStringList TdmEncaissementRegisseur::RechercherNumCheques(const QString& etablissementId, std::int64_t regisseurId) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT DISTINCT E.NUMERO_CHEQUE FROM ENCAISSEMENTS_VAVUV E "
        "JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID "
        "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
        "JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID "
        "WHERE E.DATE_VALIDATION IS NULL AND E.NUMERO_CHEQUE <> '' AND H.ETABLISSEMENT_ID = :e "
        "AND ET.ETABLISSEMENT_ID = :e AND H.REGISSEUR_ID = :r ORDER BY E.NUMERO_CHEQUE"),
        {{QStringLiteral("e"), etablissementId}, {QStringLiteral("r"), I(regisseurId)}});
    QStringList r;
    for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString().trimmed();
    return r;
}

std::vector<receipts::ElementListe> TdmEncaissementRegisseur::RechercherComptesLiaison(const QString& etablissementId,
                                                                                       const QString& numeroComptePaiement) {
    receipts::TdmLignesEncaissement lignes(dm_, ctx_);
    auto r = lignes.RechercherCompteLiaison(etablissementId, false);
    // The receipt's own payment account is taken out of the offer, so that a line cannot be set
    // against the account that receives the money.
    std::erase_if(r, [&](const receipts::ElementListe& e) { return e.numero == numeroComptePaiement.trimmed(); });
    return r;
}

// Offers the receivables for a line being typed. It takes account of the edition in progress,
// which the base does not know yet: those used by other lines are hidden, those freed by a removal
// come back, and the edited line's own stays available. `editee` is null when a new line is being
// added.
std::vector<receipts::CreanceOfferte> TdmEncaissementRegisseur::RechercherCreances(const QString& etablissementId,
                                                                                   const EditionEncaissement& edition,
                                                                                   const LigneEdition* editee) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    QStringList utilises = edition.NumerosUtilises();
    // removeOne takes out one occurrence only, so a receivable also used by another line remains
    // among those used.
    if (editee) utilises.removeOne(editee->numeroCreance);
    QStringList retirees;
    for (const auto& l : edition.retirees)
        if (!l.numeroCreance.isEmpty()) retirees << l.numeroCreance;
    // With no edited receivable :edite is 0, which matches none, ids being treated as links only
    // above 0.
    db::NamedValues v{{QStringLiteral("e"), etablissementId},
                      {QStringLiteral("edite"), I(editee && editee->creanceId > 0 ? editee->creanceId : 0)}};
    const QString utilise = NumerosCreancesLies(QStringLiteral("u"), utilises, v);
    // A receivable is offered in three cases: it has an amount left and no other line uses it; it
    // is the edited line's; or a removed line frees it and no other line uses it. The last two
    // need no amount left in the base, because the line itself may have filled it. Being on hold
    // or cancelled excludes it in every case. The text of `utilise` appears twice but its values
    // are added to `v` once.
    const QString sql = QStringLiteral(
        "SELECT C.CREANCE_ID, C.NUMERO, V.COMPTE_CG_ID, G.NUMERO, V.REFERENCE, C.TRIMESTRE_ID, C.MONTANT_REALISE, "
        "V.MONTANT_TOTAL, C.ORIGINE, C.EXERCICE, C.ETABLISSEMENT_ID, V.DEBITEUR, V.ADRESSE_1, V.ADRESSE_2, V.CODE_POSTAL, "
        "V.VILLE, CASE WHEN C.ORIGINE <> '4' THEN CONCAT(D.OK_POUR_PRELEVER, '-', FR.FONCTION_ID) END, C.DATE_CREANCE, "
        "CASE WHEN C.ORIGINE <> '4' THEN D.DEBUT_PRELEV END, C.ORDRE_RECOUVREMENT_ID, O.RECETTE_EXTERNE "
        "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' "
        "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID "
        "LEFT JOIN ORDRES_RECOUVREMENT O ON O.ORDRE_RECOUVREMENT_ID = C.ORDRE_RECOUVREMENT_ID "
        "LEFT JOIN ELEVES EL ON EL.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND EL.NUMERO = C.NUMERO_ELEVE "
        "LEFT JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
        "LEFT JOIN FONCTION_COMPTE FR ON FR.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND FR.FONCTION_ID = 'FRSCO' "
        "WHERE C.ETABLISSEMENT_ID = :e AND C.EN_ATTENTE = 'N' AND ((C.MONTANT_REALISE < V.MONTANT_TOTAL AND NOT (") +
        utilise + QStringLiteral(")) OR C.CREANCE_ID = :edite OR (") + NumerosCreancesLies(QStringLiteral("f"), retirees, v) +
        QStringLiteral(" AND NOT (") + utilise + QStringLiteral("))) ORDER BY V.REFERENCE, C.NUMERO");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    // Whether the edited line's stored row counts in its receivable (a line to correct does not).
    bool editeeComptee = false;
    // Read from the base and not from the edition, because Prendre has already turned an edited
    // 'R' line into 'M' there.
    if (editee && editee->Stockee())
        editeeComptee = db::Exists(dm_.MyConnection(), QStringLiteral(
            "SELECT 1 FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_VAVUV E ON E.ENCAISSEMENT_VAVUV_ID = L.ENCAISSEMENT_VAVUV_ID "
            "WHERE L.LIGNE_ENCAISSEMENT_ID = :l AND L.CREANCE_ID = :c AND L.ETAT <> 'R' AND E.DATE_VALIDATION IS NULL"),
            {{QStringLiteral("l"), I(editee->id)}, {QStringLiteral("c"), I(editee->creanceId)}});
    std::vector<receipts::CreanceOfferte> r;
    for (q->First(); !q->Eof(); q->Next()) {
        receipts::CreanceOfferte c;
        c.creanceId = q->Fields(0).AsLargeInt();
        c.numero = q->Fields(1).AsString().trimmed();
        c.compteId = q->Fields(2).AsLargeInt();
        c.compteNumero = q->Fields(3).AsString().trimmed();
        c.reference = q->Fields(4).AsString().trimmed();
        c.trimestreId = q->Fields(5).IsNull() ? 0 : static_cast<int>(q->Fields(5).AsInteger());
        c.montantRealise = q->Fields(6).AsCurrency();
        c.montantTotal = q->Fields(7).AsCurrency();
        c.origine = q->Fields(8).AsString().trimmed();
        c.exercice = q->Fields(9).IsNull() ? 0 : static_cast<int>(q->Fields(9).AsInteger());
        c.etablissementId = q->Fields(10).AsString().trimmed();
        c.debiteur = q->Fields(11).AsString().trimmed();
        c.adresse1 = q->Fields(12).AsString().trimmed();
        c.adresse2 = q->Fields(13).AsString().trimmed();
        c.codePostal = q->Fields(14).AsString().trimmed();
        c.ville = q->Fields(15).AsString().trimmed();
        c.okPourPrelever = q->Fields(16).AsString();
        c.dateCreance = q->Fields(17).IsNull() ? QDate() : q->Fields(17).AsDate();
        c.debutPrelev = q->Fields(18).IsNull() ? QDate() : q->Fields(18).AsDate();
        c.ordreRecouvrementId = q->Fields(19).IsNull() ? 0 : q->Fields(19).AsLargeInt();
        c.recetteExterneOrdre = q->Fields(20).AsString().trimmed();
        // What the editing took back from the receivable is offered again.
        if (editee && editee->creanceId == c.creanceId) {
            // Example: total 100, realised 80, of which the edited stored line counts for 30. The
            // receivable is offered with 50 realised, so up to 50 can be typed. If the stored line
            // is still 'R' its 30 is not in the 80, and nothing is taken off.
            if (editeeComptee) c.montantRealise = c.montantRealise - editee->montantInitial;
        } else {
            for (const auto& l : edition.retirees)
                if (l.numeroCreance == c.numero) c.montantRealise = c.montantRealise - l.montantAffecte;
        }
        r.push_back(std::move(c));
    }
    return r;
}

// Supplies the candidates of RegleCreanceAncienne, which depends on the order by number. LOCATE
// finds `serie` anywhere in the number, not just at its end, and gives 1 for an empty text, so an
// empty series filters nothing out. Receivables on hold, cancelled or fully realised are left out.
std::vector<CreanceSerie> TdmEncaissementRegisseur::RechercherCreancesSerie(const QString& serie) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT C.CREANCE_ID, C.NUMERO, V.MONTANT_TOTAL, C.MONTANT_REALISE FROM CREANCES C "
        "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' "
        "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
        "WHERE C.ORIGINE = '4' AND C.EN_ATTENTE = 'N' AND C.MONTANT_REALISE < V.MONTANT_TOTAL "
        "AND LOCATE(:s, C.NUMERO) > 0 ORDER BY C.NUMERO"),
        {{QStringLiteral("s"), serie}});
    std::vector<CreanceSerie> r;
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsCurrency(),
                     q->Fields(3).AsCurrency()});
    return r;
}

// True when the stored row is still as it was read: same amount, and same receivable or, for a
// line without one, same account. It compares with the initial values and not the typed ones,
// which are expected to differ.
bool TdmEncaissementRegisseur::ControlerLigneEncaissement(const LigneEdition& l) {
    // Inside a transaction the row is also locked, so that it cannot change between this check and
    // the write. Outside one a lock would have no lasting use.
    const QString verrou = dm_.InTransaction() ? QStringLiteral(" FOR UPDATE") : QString();
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT MONTANT, COALESCE(CREANCE_ID, 0), COALESCE(COMPTE_CG_ID, 0) FROM LIGNES_ENCAISSEMENTS "
        "WHERE LIGNE_ENCAISSEMENT_ID = :l") + verrou, {{QStringLiteral("l"), I(l.id)}});
    if (q->IsEmpty() || q->Fields(0).AsCurrency() != l.montantInitial) return false;
    if (l.creanceIdInitial > 0) return q->Fields(1).AsLargeInt() == l.creanceIdInitial;
    // A line read without a receivable must still have none; otherwise it was tied to one by
    // someone else, even if the amount is unchanged.
    return q->Fields(1).AsLargeInt() == 0 && q->Fields(2).AsLargeInt() == l.compteIdInitial;
}

// True when the receivable has a current version that is not cancelled. Neither its amount left
// nor its being on hold is looked at.
bool TdmEncaissementRegisseur::ControlerCreance(std::int64_t creanceId) {
    return db::Exists(dm_.MyConnection(), QStringLiteral(
        "SELECT 1 FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
        "AND V.ANNULEE = 'N' WHERE C.CREANCE_ID = :c"), {{QStringLiteral("c"), I(creanceId)}});
}

// Saves the whole edition in one transaction: every check first, then the receipt and journal, the
// lines kept or added, and last the lines removed. The refusals all come before the first write. A
// code of 0 is not success by itself, since the two refusals about a receivable carry 0 with a
// message; the caller must look at both.
ResultatEnregistrement TdmEncaissementRegisseur::EnregistrerEncaissement(std::int64_t id, Currency montantLu, Currency montant,
                                                                         const QString& numeroCheque,
                                                                         const EditionEncaissement& edition) {
    if (!droitEcriture()) return {249, {}};
    if (montant <= Currency()) return {161, {}};
    // The amount is above zero here, so an edition without lines, whose total is zero, is refused
    // as well.
    if (edition.Total() != montant) return {313, {}};
    try {
        TransactionGuard trans(dm_);
        auto& c = dm_.MyConnection();
        // Finds and locks the receipt only if it is unposted and still has the amount the user
        // started from; any other case is reported as a conflict.
        auto e = db::OpenStatement(c, QStringLiteral(
            "SELECT RECEPTION_VAVUV_ID FROM ENCAISSEMENTS_VAVUV WHERE ENCAISSEMENT_VAVUV_ID = :e AND DATE_VALIDATION IS NULL "
            "AND MONTANT = :m FOR UPDATE"), {{QStringLiteral("e"), I(id)}, {QStringLiteral("m"), montantLu}});
        if (e->IsEmpty()) return {240, {}};
        const std::int64_t reception = e->Fields(0).AsLargeInt();
        // The receipt's new state: 'R' while a line is still to correct, 'M' once a line was changed.
        QString etat = QStringLiteral("A");
        // 'R' wins whatever the order of the lines, because an 'M' met later does not replace it.
        for (const auto& l : edition.lignes) {
            if (l.Stockee() && !ControlerLigneEncaissement(l)) return {240, {}};
            if (l.etat == QLatin1String("R")) etat = QStringLiteral("R");
            else if (l.etat == QLatin1String("M") && etat != QLatin1String("R")) etat = QStringLiteral("M");
            // Only lines in state 'M' with a receivable are measured against it. 'A' lines do not
            // change what is realised, and 'R' lines stay uncounted.
            if (l.creanceId <= 0 || l.etat != QLatin1String("M")) continue;
            const auto realise = receipts::LireMontantRealise(dm_, l.creanceId, true);
            if (!realise) return {0, QStringLiteral("La créance ") + l.numeroCreance + QStringLiteral(" a été annulée.")};
            const auto total = db::OpenStatement(c, QStringLiteral(
                "SELECT MONTANT_TOTAL FROM VERSIONS_CREANCES WHERE CREANCE_ID = :c AND ARCHIVE = 'N'"),
                {{QStringLiteral("c"), I(l.creanceId)}});
            // What this line already counted is taken off before its new amount is added. With a
            // total of 100, 80 realised and 30 already counted, 50 gives exactly 100 and passes,
            // 51 is refused. For a new line or a corrected 'R' line the amount taken off is zero.
            if (total->IsEmpty() || *realise - l.montantAffecte + l.montant > total->Fields(0).AsCurrency())
                return {0, QStringLiteral("Dépassement du reste à réaliser de la créance ") + l.numeroCreance};
        }
        // Rows about to be deleted get the same check, so a line changed by someone else is not
        // removed unseen.
        for (const auto& l : edition.retirees)
            if (l.Stockee() && !ControlerLigneEncaissement(l)) return {240, {}};

        // The journal moves by the difference alone: a receipt going from 100 to 120 adds 20.
        db::Run(c, QStringLiteral("UPDATE RECEPTIONS_VAVUV SET TOTAL_JOURNAL = TOTAL_JOURNAL + :n - :a WHERE RECEPTION_VAVUV_ID = :r"),
                {{QStringLiteral("n"), montant}, {QStringLiteral("a"), montantLu}, {QStringLiteral("r"), I(reception)}});
        db::Run(c, QStringLiteral("UPDATE ENCAISSEMENTS_VAVUV SET ETAT = :etat, MONTANT = :m, NUMERO_CHEQUE = :ch "
                                  "WHERE ENCAISSEMENT_VAVUV_ID = :e"),
                {{QStringLiteral("etat"), etat}, {QStringLiteral("m"), montant},
                 {QStringLiteral("ch"), numeroCheque.trimmed().left(15)}, {QStringLiteral("e"), I(id)}});
        // The ids of the lines added, drawn at once.
        const auto nouvelles = std::count_if(edition.lignes.begin(), edition.lignes.end(), [](const auto& l) { return !l.Stockee(); });
        const std::vector<std::int64_t> ids = NouveauxIdentifiants(dm_, static_cast<int>(nouvelles));
        auto prochain = ids.begin();
        for (const auto& l : edition.lignes) {
            if (l.Stockee() && !l.modifiee) continue;  // unchanged: neither the row nor its receivable move
            // A tied line stores only its receivable; its account and reference are written as
            // NULL and are read back from the receivable's version. A free line stores its own
            // account and reference.
            const bool avecCreance = l.creanceId > 0 && !l.numeroCreance.isEmpty();
            db::NamedValues v{{QStringLiteral("e"), I(id)},
                              {QStringLiteral("c"), avecCreance ? I(l.creanceId) : db::Value()},
                              {QStringLiteral("g"), avecCreance || l.compteId <= 0 ? db::Value() : I(l.compteId)},
                              {QStringLiteral("ref"), avecCreance ? db::Value() : db::Value(l.reference)},
                              {QStringLiteral("m"), l.montant},
                              {QStringLiteral("x"), l.recetteExterne ? QStringLiteral("O") : QStringLiteral("N")}};
            // Both branches write the state 'M', so a line that was to correct stops being so once
            // saved.
            if (l.Stockee()) {
                v.push_back({QStringLiteral("l"), I(l.id)});
                db::Run(c, QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET ENCAISSEMENT_VAVUV_ID = :e, CREANCE_ID = :c, "
                                          "COMPTE_CG_ID = :g, REFERENCE = :ref, MONTANT = :m, RECETTE_EXTERNE = :x, ETAT = 'M' "
                                          "WHERE LIGNE_ENCAISSEMENT_ID = :l"), v);
            } else {
                v.push_back({QStringLiteral("l"), I(*prochain++)});
                db::Run(c, QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, "
                                          "CREANCE_ID, COMPTE_CG_ID, REFERENCE, MONTANT, RECETTE_EXTERNE, ETAT) "
                                          "VALUES (:l, :e, :c, :g, :ref, :m, :x, 'M')"), v);
            }
            if (avecCreance)
                if (const auto realise = receipts::LireMontantRealise(dm_, l.creanceId, false))
                    receipts::EcrireMontantRealise(dm_, l.creanceId, *realise - l.montantAffecte + l.montant);
        }
        // A retired row that was joined again by ReprendreRetirees is no longer in this list, so
        // it is not deleted after having been updated.
        for (const auto& l : edition.retirees) {
            if (!l.Stockee()) continue;
            db::Run(c, QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = :l"), {{QStringLiteral("l"), I(l.id)}});
            // The receivable given back is the one read from the base, which is where the stored
            // row had counted.
            const std::int64_t creance = l.creanceIdInitial > 0 ? l.creanceIdInitial : l.creanceId;
            // Nothing is written when the line had counted nothing, as for one retired in state
            // 'R'. If the realised amount cannot be read, the receivable is left as it is and the
            // line is still deleted.
            if (creance > 0 && l.montantAffecte != Currency())
                if (const auto realise = receipts::LireMontantRealise(dm_, creance, true))
                    receipts::EcrireMontantRealise(dm_, creance, *realise - l.montantAffecte);
        }
        trans.Commit();
    } catch (const EConcurrence&) {
        return {240, {}};
    } catch (const db::DbConflict&) {
        return {240, {}};
    }
    return {};
}

// One régisseur may have several authorisations in the establishment. The order puts an unclosed
// one ('N') ahead of one marked 'O', then the lowest id, and LIMIT 1 keeps the first. The account
// may be missing and comes from a left join; without any authorisation for receipts the result is
// empty.
std::optional<EnTeteListe> TdmEncaissementRegisseur::RechercherEnTeteListe(const QString& etablissementId, std::int64_t regisseurId) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT H.ETABLISSEMENT_ID, E.PATRONYME, R.NOM, G.NUMERO FROM HABILITATIONS_REGIES H "
        "JOIN HABILITATIONS_REGIES_RECETTES HR ON HR.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID "
        "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = H.ETABLISSEMENT_ID "
        "JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = HR.COMPTE_HABILITATION_ID "
        "WHERE H.ETABLISSEMENT_ID = :e AND H.REGISSEUR_ID = :r ORDER BY H.VALIDATION_CLOTURE, H.HABILITATION_VAVUV_ID LIMIT 1"),
        {{QStringLiteral("e"), etablissementId}, {QStringLiteral("r"), I(regisseurId)}});
    if (q->IsEmpty()) return std::nullopt;
    return EnTeteListe{q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed(),
                       q->Fields(3).AsString().trimmed()};
}

// Returns one row per line, the receipt's columns repeated on each, and sets `totalGeneral`. RANG
// numbers the lines within a receipt and marks where its columns are printed and counted. A
// receipt without lines gives no row, so it is in neither the list nor the total.
std::unique_ptr<db::Query> TdmEncaissementRegisseur::RechercherDonneesReport(const QString& etablissementId,
                                                                            const QString& numeroCheque, int tri,
                                                                            std::int64_t regisseurId, Currency& totalGeneral) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    QString sql = QStringLiteral(
        "SELECT E.ENCAISSEMENT_VAVUV_ID, E.NUMERO, E.DATE_SAISIE, E.TIREUR, E.MONTANT AS MONTANT_TOTAL, "
        "GP.NUMERO AS COMPTE_PAIEMENT, L.LIGNE_ENCAISSEMENT_ID, C.NUMERO AS NUMERO_CREANCE, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN 0 ELSE COALESCE(C.TRIMESTRE_ID, 0) END AS TRIMESTRE_ID, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN GL.NUMERO ELSE GV.NUMERO END AS COMPTE_LIAISON, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN L.REFERENCE ELSE V.REFERENCE END AS REFERENCE, L.MONTANT, E.ETAT, "
        "L.RECETTE_EXTERNE, E.NUMERO_CHEQUE, "
        "ROW_NUMBER() OVER (PARTITION BY E.ENCAISSEMENT_VAVUV_ID ORDER BY L.LIGNE_ENCAISSEMENT_ID) AS RANG "
        "FROM ENCAISSEMENTS_VAVUV E "
        "JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID "
        "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
        "JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID "
        "JOIN LIGNES_ENCAISSEMENTS L ON L.ENCAISSEMENT_VAVUV_ID = E.ENCAISSEMENT_VAVUV_ID "
        "LEFT JOIN COMPTES_CG GP ON GP.COMPTE_CG_ID = E.COMPTE_CG_ID "
        "LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID "
        "LEFT JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = L.CREANCE_ID AND V.ARCHIVE = 'N' "
        "LEFT JOIN COMPTES_CG GV ON GV.COMPTE_CG_ID = V.COMPTE_CG_ID "
        "LEFT JOIN COMPTES_CG GL ON GL.COMPTE_CG_ID = L.COMPTE_CG_ID "
        "WHERE E.DATE_VALIDATION IS NULL AND H.ETABLISSEMENT_ID = :e AND ET.ETABLISSEMENT_ID = :e AND H.REGISSEUR_ID = :r");
    db::NamedValues v{{QStringLiteral("e"), etablissementId}, {QStringLiteral("r"), I(regisseurId)}};
    if (!numeroCheque.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND E.NUMERO_CHEQUE = :ch");
        v.push_back({QStringLiteral("ch"), numeroCheque.trimmed()});
    }
    // The receipt id comes before the line id so that the lines of one receipt stay together even
    // when payer and number are equal. The line id must stay last, in step with the order used for
    // RANG, or the row of rank 1 would not be the first printed.
    sql += tri == 1 ? QStringLiteral(" ORDER BY E.TIREUR, E.NUMERO, E.ENCAISSEMENT_VAVUV_ID, L.LIGNE_ENCAISSEMENT_ID")
                    : QStringLiteral(" ORDER BY E.NUMERO, E.TIREUR, E.ENCAISSEMENT_VAVUV_ID, L.LIGNE_ENCAISSEMENT_ID");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    // Example: a receipt of 100 in three lines carries MONTANT_TOTAL 100 on three rows. Adding it
    // at rank 1 only counts 100 and not 300.
    totalGeneral = Currency();
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(QStringLiteral("RANG")).AsInteger() == 1) totalGeneral += q->FieldByName(QStringLiteral("MONTANT_TOTAL")).AsCurrency();
    // The sum has read the rows to the end, so the dataset is put back on the first one before it
    // is handed over.
    q->First();
    return q;
}

// Lays out the printed list over the rows of RechercherDonneesReport: page heading with the column
// titles, one detail band per line, and the overall total. It relies on the column aliases of that
// query, RANG above all, and does not compute the total itself.
std::unique_ptr<report::Report> CreerListeEncaissementsRegisseur(db::Dataset& donnees, const TEntetePage& entete,
                                                                 const EnTeteListe& regie, Currency totalGeneral) {
    using report::Band;
    using report::BandKind;
    using report::ComputedValue;
    using report::RenderContext;
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu/Impression des encaissements de régisseur en attente"));
    r->setDocumentName(QStringLiteral("Encaissements régisseur en attente"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(donnees));
    // The heading's amount mask is used when it has one, otherwise the general print mask.
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    constexpr double largeur = 284, h = 4.5;
    Band& tete = AjouterEntetePage(*r, entete, QStringLiteral("LISTES DES ENCAISSEMENTS REGISSEURS EN ATTENTE"),
                                   QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    tete.addText(QStringLiteral("Etablissement"), QRectF(0, 24, 24, h)).setBold(true);
    tete.addText(regie.etablissementId, QRectF(24, 24, 30, h));
    tete.addText(regie.patronyme, QRectF(56, 24, 100, h));
    tete.addText(QString::fromUtf8("Régie"), QRectF(0, 24 + h, 24, h)).setBold(true);
    tete.addText(regie.compteHabilitation, QRectF(24, 24 + h, 30, h));
    tete.addText(regie.regisseur, QRectF(56, 24 + h, 100, h));
    struct Colonne {
        const char* titre;
        double x, w;
    };
    // Each column starts where the previous one ends, the last at 268 + 16 = 284, which is
    // `largeur`. The detail band repeats these positions by hand, so moving a column means
    // changing both places.
    const Colonne cols[] = {{"Num.", 0, 12},          {"Date", 12, 18},          {"Montant Total", 30, 24},
                            {"Compte de paiement", 54, 20}, {"Partie versante", 74, 40}, {"Numéro de creance", 114, 26},
                            {"Trim.", 140, 8},         {"Compte de Liaison", 148, 20}, {"Montant", 168, 24},
                            {"Référence", 192, 42},    {"Rec. Ext.", 234, 12},    {"N° chèque", 246, 22},
                            {"Etat", 268, 16}};
    // The titles start under the two identity lines: 24 + 2 × 4.5 + 2 = 35. They are 8 high, and
    // the band ends at 44, leaving 1 before the first line.
    const double yTitres = 24 + 2 * h + 2;
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, yTitres, c.w, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    tete.setHeight(yTitres + 9);

    // A receipt's columns print on its first line only.
    auto premiere = [](const QString& colonne) {
        // The column name is captured by value because the inner function runs at rendering, long
        // after the temporary string passed to `premiere` is gone.
        return [colonne](const RenderContext& ctx) -> ComputedValue {
            return ctx.value(QStringLiteral("RANG")).toInt() == 1 ? ctx.text(colonne).trimmed() : QString();
        };
    };
    Band& ligne = r->addBand(BandKind::Detail);
    // Right-aligned columns are made one unit narrower than their title, here 11 for 12, so the
    // figures do not touch the next column.
    ligne.addComputed(premiere(QStringLiteral("NUMERO")), QRectF(0, 0, 11, h)).setAlignment(Qt::AlignRight);
    ligne.addComputed(
        [entete](const RenderContext& ctx) -> ComputedValue {
            return ctx.value(QStringLiteral("RANG")).toInt() == 1 ? entete.Date(ctx.value(QStringLiteral("DATE_SAISIE")).toDate())
                                                                   : QString();
        },
        QRectF(12, 0, 18, h));
    ligne.addComputed(
             [](const RenderContext& ctx) -> ComputedValue {
                 return ctx.value(QStringLiteral("RANG")).toInt() == 1 ? MontantToStr(ctx.currency(QStringLiteral("MONTANT_TOTAL")))
                                                                        : QString();
             },
             QRectF(30, 0, 23, h))
        .setAlignment(Qt::AlignRight);
    ligne.addComputed(premiere(QStringLiteral("COMPTE_PAIEMENT")), QRectF(54, 0, 20, h));
    ligne.addComputed(premiere(QStringLiteral("TIREUR")), QRectF(74, 0, 40, h));
    ligne.addField(QStringLiteral("NUMERO_CREANCE"), QRectF(114, 0, 26, h));
    ligne.addComputed(
        [](const RenderContext& ctx) -> ComputedValue {
            const int t = ctx.value(QStringLiteral("TRIMESTRE_ID")).toInt();
            // The query gives 0 for a line without a receivable or without a term, and 0 prints as
            // a blank.
            return t == 0 ? QString() : QString::number(t);
        },
        QRectF(140, 0, 8, h));
    ligne.addField(QStringLiteral("COMPTE_LIAISON"), QRectF(148, 0, 20, h));
    ligne.addField(QStringLiteral("MONTANT"), QRectF(168, 0, 23, h), masque).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("REFERENCE"), QRectF(192, 0, 42, h));
    ligne.addComputed(
        [](const RenderContext& ctx) -> ComputedValue {
            return ctx.text(QStringLiteral("RECETTE_EXTERNE")) == QLatin1String("O") ? QStringLiteral("Oui") : QStringLiteral("Non");
        },
        QRectF(234, 0, 12, h));
    ligne.addComputed(premiere(QStringLiteral("NUMERO_CHEQUE")), QRectF(246, 0, 22, h));
    ligne.addComputed(
        [](const RenderContext& ctx) -> ComputedValue { return LibelleEtat(ctx.text(QStringLiteral("ETAT")).trimmed()); },
        QRectF(268, 0, 16, h));
    ligne.setHeight(h + 0.5);

    Band& resume = r->addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, largeur, 0.5), 0.4);
    resume.addText(QString::fromUtf8("Total général"), QRectF(0, 1.5, 29, h)).setBold(true);
    // Placed at 30 with a width of 23, like the detail's receipt amount, so the total falls under
    // that column. It is formatted now, from the value passed in, and does not follow the dataset
    // afterwards.
    resume.addText(MontantToStr(totalGeneral), QRectF(30, 1.5, 23, h)).setAlignment(Qt::AlignRight);
    resume.setHeight(h + 3);
    return r;
}

}  // namespace qor::ledrin::cash_office
