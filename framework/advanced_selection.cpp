/*
 * Turns a user's conditions (criterion, operator, values) into SQL text with named parameters,
 * binds the values, words them for display and stores them under a name. critereDe, operateurDe
 * and liaison form the shared path that checks a condition and yields its typed values;
 * VerifierCondition, ConditionSQL and LierParametresSelection go through it, so a clause and its
 * bindings obey the same rules. Parameter names come from positions in the condition list, so the
 * list used to build a clause must be bound unchanged and in the same order. Saved selections keep
 * criterion and operator numbers, which Ouvrir checks again against the criteria it receives.
 */
#include "framework/advanced_selection.h"

#include <QDate>

#include "framework/bank_identifiers.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "platform/text/formats.h"

namespace qor {

namespace {

const QString kIsoDate = QStringLiteral("yyyy-MM-dd");

// The values bound for one condition (none for "Oui" / "Non").
struct Liaison {
    // An empty optional means there is no parameter to bind, which differs from a bound empty
    // text.
    std::optional<db::Value> valeur1;
    std::optional<db::Value> valeur2;
};

// Being noreturn, it lets callers use the checked value right after the test, as valeurTypee does
// with its optional amount.
[[noreturn]] void invalide(const QString& detail) {
    throw ESelectionInvalide(QStringLiteral("Condition de sélection incorrecte : ") + detail);
}

// A typed value read from its text; what does not read as the criterion's type is refused.
db::Value valeurTypee(const objCritereSelection& critere, const QString& texte) {
    switch (critere.typeDonnee) {
        case tdDate: {
            // The text must match the format and be a real day: "2018-02-30" is refused, and so is
            // an empty text.
            const QDate date = QDate::fromString(texte, kIsoDate);
            if (!date.isValid())
                invalide(critere.libelle + QStringLiteral(" : date \"") + texte + QStringLiteral("\""));
            return date;
        }
        case tdMontant: {
            const std::optional<Currency> montant = readNumber(texte);
            if (!montant)
                invalide(critere.libelle + QStringLiteral(" : montant \"") + texte + QStringLiteral("\""));
            return *montant;
        }
        case tdEntier: {
            bool ok = false;
            // Spaces typed as thousands separators are dropped, so "12 500" reads as 12500. An
            // empty text or one with decimals fails and is refused.
            const qlonglong n = QString(texte).remove(QLatin1Char(' ')).toLongLong(&ok);
            if (!ok)
                invalide(critere.libelle + QStringLiteral(" : nombre \"") + texte + QStringLiteral("\""));
            return n;
        }
        // Text is passed on as it is, even when empty: an empty value is a legitimate search on a
        // text criterion.
        default:
            return texte;
    }
}

bool estLike(int operateur) {
    return operateur == opCommencePar || operateur == opAvecCaracteres || operateur == opSansCaracteres;
}

const objCritereSelection& critereDe(const objConditionSelection& c, const CritereList& criteres) {
    // The number may come from a saved row, so both ends are checked before it is used as an
    // index. The reference returned points into `criteres`, which must outlive it.
    if (c.critere < 0 || c.critere >= static_cast<int>(criteres.size()))
        invalide(QStringLiteral("critère ") + QString::number(c.critere) + QStringLiteral(" inconnu"));
    return criteres[static_cast<std::size_t>(c.critere)];
}

const objOperateurSelection& operateurDe(const objConditionSelection& c, const objCritereSelection& critere,
                                         const OperateurList& operateurs) {
    const objOperateurSelection* op = TrouverOperateur(operateurs, c.operateur);
    // The null test comes first because an unknown number has no operator to read. A known
    // operator is still refused when the criterion does not list it.
    if (!op || !critere.Autorise(c.operateur))
        invalide(critere.libelle + QStringLiteral(" : opérateur ") + QString::number(c.operateur) +
                 QStringLiteral(" non permis"));
    // Without this test, "Oui" on a criterion that has no condition text would give the clause
    // "()".
    if (op->type == toSansValeur && critere.conditionOuiNon.trimmed().isEmpty())
        invalide(critere.libelle + QStringLiteral(" : pas de condition Oui/Non"));
    return *op;
}

// Normalises and types the values of one condition. A result without valeur1 means "Oui" or "Non";
// valeur2 is filled for a two-value operator alone.
Liaison liaison(const objConditionSelection& c, const objCritereSelection& critere,
                const objOperateurSelection& op) {
    Liaison l;
    if (op.type == toSansValeur) return l;
    QString v1 = c.valeur1.trimmed();
    QString v2 = c.valeur2.trimmed();
    if (critere.typeDonnee == tdTexte) {
        // AjouterCritere wraps ordinary text expressions in upper(...), so the value must be in
        // capitals too or nothing in lower case would be found. A placeholder is not wrapped,
        // hence its value keeps its case.
        if (!critere.EstPlaceholder()) {
            v1 = v1.toUpper();
            v2 = v2.toUpper();
        }
        // The typed characters are searched for as they are: "%", "_" and "\\" are letters too.
        if (op.numero == opAvecCaracteres || op.numero == opSansCaracteres)
            v1 = db::LikePattern(v1, db::LikeMatch::Contains);
        else if (op.numero == opCommencePar)
            v1 = db::LikePattern(v1, db::LikeMatch::StartsWith);
    }
    l.valeur1 = valeurTypee(critere, v1);
    // A leftover second value is ignored for the other operators, so it cannot cause a refusal
    // there.
    if (op.type == toDeuxValeurs) l.valeur2 = valeurTypee(critere, v2);
    return l;
}

// Lets a label follow the colon in a sentence: "Compris entre" becomes "compris entre".
QString premiereLettreMinuscule(const QString& texte) {
    return texte.isEmpty() ? texte : texte.left(1).toLower() + texte.mid(1);
}

QString valeurAffichee(const objCritereSelection& critere, const QString& valeur) {
    if (critere.typeDonnee != tdDate || valeur.isEmpty()) return valeur;
    const QDate date = QDate::fromString(valeur, kIsoDate);
    // This is display only, so a text that is not a date is shown unchanged where valeurTypee
    // would raise.
    if (!date.isValid()) return valeur;
    return formatDate(date, FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt);
}

// Splits at the first dash only: "99-AB-12" gives zone "99" and identifier "AB-12", returned as it
// stands. With any other prefix the identifier goes through FormaterRIB without its zone, and a
// text without a dash goes through it whole.
QString texteBancaire(const QString& texte) {
    if (!texte.contains(QLatin1Char('-'))) return FormaterRIB(texte);
    const QString zone = texte.section(QLatin1Char('-'), 0, 0);
    const QString identifiant = texte.section(QLatin1Char('-'), 1);
    return zone == QLatin1String("99") ? identifiant : FormaterRIB(identifiant);
}

// Raises a readable error in place of a null pointer, before the callers open their transaction.
TdmMain& mainModule() {
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(QStringLiteral("Base de données non connectée"));
    return *dm;
}

}  // namespace

// ---- operators and criteria ----

OperateurList CreerOperateurs() {
    // The SQL operators carry their own spaces because ConditionSQL joins them directly to the
    // expression and the parameter. The list order is free to differ from the numbers, since
    // lookups go by `numero`. "Compris entre" is the one entry with a second operator, and both
    // its bounds are included.
    return {
        {opEgal, QStringLiteral("Égal à"), toUneValeur, QStringLiteral(" = "), {}},
        {opDifferent, QStringLiteral("Différent de"), toUneValeur, QStringLiteral(" <> "), {}},
        {opCommencePar, QStringLiteral("Commence par"), toUneValeur, QStringLiteral(" like "), {}},
        {opAvecCaracteres, QStringLiteral("Avec les caractères"), toUneValeur, QStringLiteral(" like "), {}},
        {opSansCaracteres,
         QStringLiteral("Sans les caractères"),
         toUneValeur,
         QStringLiteral(" not like "),
         {}},
        {opDepuis, QStringLiteral("Depuis"), toUneValeur, QStringLiteral(" >= "), {}},
        {opJusqua, QStringLiteral("Jusqu'à"), toUneValeur, QStringLiteral(" <= "), {}},
        {opComprisEntre, QStringLiteral("Compris entre"), toDeuxValeurs, QStringLiteral(" >= "),
         QStringLiteral(" <= ")},
        {opOui, QStringLiteral("Oui"), toSansValeur, {}, {}},
        {opNon, QStringLiteral("Non"), toSansValeur, {}, {}},
    };
}

// The pointer returned points into the list, so it must not be kept once the list is changed or
// destroyed. An unknown number gives null.
const objOperateurSelection* TrouverOperateur(const OperateurList& operateurs, int numero) {
    for (const objOperateurSelection& op : operateurs)
        if (op.numero == numero) return &op;
    return nullptr;
}

// A criterion's index in the list is its identity in saved conditions. Adding criteria in another
// order, or inserting one before others, changes what the stored numbers mean, so new ones belong
// at the end.
void AjouterCritere(CritereList& criteres, const QString& libelle, const QString& expression, int typeDonnee,
                    const QString& operateursAutorises, int typeSaisie, const QString& requeteValeurs,
                    const QString& formatAffichage, const QString& conditionOuiNon,
                    const db::NamedValues& parametresValeurs) {
    objCritereSelection c;
    c.parametresValeurs = parametresValeurs;
    c.libelle = libelle;
    c.expression = expression;
    // EstPlaceholder reads c.expression, which is why the raw expression is stored just before
    // this test.
    if (typeDonnee == tdTexte && !c.EstPlaceholder())
        c.expression = QStringLiteral("upper(") + expression + QStringLiteral(")");
    c.typeDonnee = typeDonnee;
    for (const QString& n : operateursAutorises.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int numero = n.trimmed().toInt(&ok);
        // Entries that are not numbers are dropped without an error: "1, 2,x" allows 1 and 2. If
        // none remains, every operator is refused for this criterion.
        if (ok) c.operateursAutorises.append(numero);
    }
    c.typeSaisie = typeSaisie;
    c.requeteValeurs = requeteValeurs;
    c.formatAffichage = formatAffichage;
    c.conditionOuiNon = conditionOuiNon;
    criteres.push_back(std::move(c));
}

// ---- conditions ----

void VerifierCondition(const objConditionSelection& condition, const CritereList& criteres,
                       const OperateurList& operateurs) {
    const objCritereSelection& critere = critereDe(condition, criteres);
    // The values are built only for the exceptions this may raise, then thrown away.
    liaison(condition, critere, operateurDe(condition, critere, operateurs));
}

// Positions count from 0 and values from 1, so the second value of the third condition is
// "SELAV2_2". ConditionSQL and LierParametresSelection both take their names from here and would
// stop matching if either wrote its own.
QString NomParametre(int position, int valeur) {
    return QStringLiteral("SELAV%1_%2").arg(position).arg(valeur);
}

// Gives the clause of the condition at `position`, with parameters named after that position. Any
// misfit raises ESelectionInvalide before text is returned.
QString ConditionSQL(const ConditionList& conditions, const CritereList& criteres,
                     const OperateurList& operateurs, int position) {
    if (position < 0 || position >= static_cast<int>(conditions.size()))
        invalide(QStringLiteral("condition ") + QString::number(position) + QStringLiteral(" absente"));
    const objConditionSelection& c = conditions[static_cast<std::size_t>(position)];
    const objCritereSelection& critere = critereDe(c, criteres);
    const objOperateurSelection& op = operateurDe(c, critere, operateurs);
    liaison(c, critere, op);  // the values must fit before a clause is given out

    if (op.type == toSansValeur) {
        // The inner parentheses make NOT apply to the whole condition, even when its text contains
        // an OR.
        return op.numero == opOui ? QStringLiteral("(") + critere.conditionOuiNon + QStringLiteral(")")
                                  : QStringLiteral("(NOT (") + critere.conditionOuiNon + QStringLiteral("))");
    }
    const QString& e = critere.expression;
    const QString p1 = QStringLiteral(":") + NomParametre(position, 1);
    QString texte;
    if (op.type == toDeuxValeurs) {
        const QString p2 = QStringLiteral(":") + NomParametre(position, 2);
        // For an expression X at position 0 this gives "(X >= :SELAV0_1) AND (X <= :SELAV0_2)".
        texte = QStringLiteral("(") + e + op.operateur1 + p1 + QStringLiteral(") AND (") + e + op.operateur2 +
                p2 + QStringLiteral(")");
    } else {
        // For "Commence par" on upper(X) at position 1, the text is "(upper(X) like :SELAV1_1",
        // then the escape clause, then ")". The escape clause goes with the patterns liaison
        // builds through LikePattern, where a typed "%" must stay a plain character.
        texte = QStringLiteral("(") + (e + op.operateur1 + p1).trimmed() +
                (estLike(op.numero) ? db::LikeEscape() : QString()) + QStringLiteral(")");
    }
    // In SQL a comparison with NULL is never true, so rows without a text would vanish. Here NULL
    // counts as an empty text: it equals an empty value, differs from a filled one, lacks any
    // given characters and comes before every upper limit. "Égal à" with no value gives
    // "((upper(X) = :SELAV0_1) OR (upper(X) IS NULL))".
    if (critere.typeDonnee == tdTexte) {
        const bool vide = c.valeur1.trimmed().isEmpty();
        const int n = op.numero;
        const bool avecNull = ((n == opEgal || n == opDepuis || n == opComprisEntre) && vide) ||
                              (n == opDifferent && !vide) || n == opSansCaracteres || n == opJusqua;
        if (avecNull)
            texte = QStringLiteral("(") + texte + QStringLiteral(" OR (") + e + QStringLiteral(" IS NULL))");
    }
    return texte;
}

QString ClauseSQL(const ConditionList& conditions, const CritereList& criteres,
                  const OperateurList& operateurs) {
    QStringList parts;
    for (int p = 0; p < static_cast<int>(conditions.size()); ++p)
        parts << ConditionSQL(conditions, criteres, operateurs, p);
    return parts.join(QStringLiteral(" AND "));
}

// Positions are those of the full list, not of the kept conditions. If conditions 0 and 2 use the
// criterion, the parameters are SELAV0_1 and SELAV2_1, so the full list must still be passed for
// binding.
QString ClauseSQLCritere(const ConditionList& conditions, const CritereList& criteres,
                         const OperateurList& operateurs, int critere) {
    QStringList parts;
    for (int p = 0; p < static_cast<int>(conditions.size()); ++p)
        if (conditions[static_cast<std::size_t>(p)].critere == critere)
            parts << ConditionSQL(conditions, criteres, operateurs, p);
    return parts.join(QStringLiteral(" AND "));
}

void LierParametresSelection(db::Query& query, const ConditionList& conditions, const CritereList& criteres,
                             const OperateurList& operateurs) {
    for (int p = 0; p < static_cast<int>(conditions.size()); ++p) {
        db::Param* p1 = query.FindParam(NomParametre(p, 1));
        db::Param* p2 = query.FindParam(NomParametre(p, 2));
        // A query may hold only part of the conditions, for instance a clause from
        // ClauseSQLCritere. Those absent from its text are skipped without being checked.
        if (!p1 && !p2) continue;
        const objConditionSelection& c = conditions[static_cast<std::size_t>(p)];
        const objCritereSelection& critere = critereDe(c, criteres);
        const Liaison l = liaison(c, critere, operateurDe(c, critere, operateurs));
        // Binding by typed value lets a date or an amount be compared as such rather than as text.
        if (p1 && l.valeur1) p1->SetValue(*l.valeur1);
        if (p2 && l.valeur2) p2->SetValue(*l.valeur2);
    }
}

// Describes without checking: a condition with an unknown criterion or operator is left out, where
// ConditionSQL would raise.
QString LibelleConditions(const ConditionList& conditions, const CritereList& criteres,
                          const OperateurList& operateurs) {
    QStringList lignes;
    for (const objConditionSelection& c : conditions) {
        if (c.critere < 0 || c.critere >= static_cast<int>(criteres.size())) continue;
        const objCritereSelection& critere = criteres[static_cast<std::size_t>(c.critere)];
        const objOperateurSelection* op = TrouverOperateur(operateurs, c.operateur);
        if (!op) continue;
        QString ligne = critere.libelle + QStringLiteral(" :");
        if (op->type == toSansValeur) {
            ligne += op->numero == opOui ? QStringLiteral(" OUI") : QStringLiteral(" NON");
        } else {
            ligne += QStringLiteral(" ") + premiereLettreMinuscule(op->libelle) + QStringLiteral(" ") +
                     valeurAffichee(critere, c.valeur1);
            if (op->numero == opComprisEntre)
                ligne += QStringLiteral(" et ") + valeurAffichee(critere, c.valeur2);
        }
        lignes << ligne;
    }
    return lignes.join(QLatin1Char('\n'));
}

// Appends without clearing the target. The two lists must be distinct, as a vector cannot insert a
// range of itself. Added conditions take the next positions: after two existing ones, the first
// copied uses SELAV2_1. The limit of kMaxConditions is tested on saving, not here.
void CopierConditions(const ConditionList& source, ConditionList& cible) {
    cible.insert(cible.end(), source.begin(), source.end());
}

// "#i" takes column i as it is and "@i" the same column through texteBancaire. With columns "A"
// and "B", the format "#1 (#0)" gives "B (A)"; an empty format shows the first column.
QString LigneValeur(const QString& formatAffichage, const QStringList& colonnes) {
    QString ligne = formatAffichage.isEmpty() ? QStringLiteral("#0") : formatAffichage;
    // The highest numbers first, so that "#1" never eats the start of "#10".
    for (int i = static_cast<int>(colonnes.size()) - 1; i >= 0; --i)
        ligne.replace(QStringLiteral("#") + QString::number(i), colonnes[i]);
    if (ligne.contains(QLatin1Char('@'))) {
        for (int i = static_cast<int>(colonnes.size()) - 1; i >= 0; --i)
            ligne.replace(QStringLiteral("@") + QString::number(i), texteBancaire(colonnes[i]));
    }
    return ligne;
}

bool NomSelectionValide(const QString& nom) {
    // Length is measured after trimming, and Enregistrer trims the same way, so the text stored is
    // the text tested.
    const QString t = nom.trimmed();
    return !t.isEmpty() && t.size() <= 30 && t != QLatin1String("-") && !t.contains(QLatin1Char('&'));
}

// ---- saved selections ----

std::vector<SelectionEnregistree> TdmSelectionsAvancees::Selections(const QString& gestion) {
    db::Query q(MainConnection(),
                QStringLiteral("SELECT SELECTION_ID, LIBELLE FROM SELECTIONS WHERE GESTION = :GESTION "
                               "ORDER BY SELECTION_ID"));
    q.ParamByName(QStringLiteral("GESTION")).SetAsString(gestion);
    q.Open();
    std::vector<SelectionEnregistree> out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back({q.Fields(0).AsLargeInt(), q.Fields(1).AsString()});
    return out;
}

std::optional<SelectionEnregistree> TdmSelectionsAvancees::ChercherSelection(const QString& gestion,
                                                                             const QString& nom) {
    db::Query q(MainConnection(),
                QStringLiteral("SELECT SELECTION_ID, LIBELLE FROM SELECTIONS WHERE GESTION = :GESTION "
                               "AND UPPER(LIBELLE) = :LIBELLE"));
    q.ParamByName(QStringLiteral("GESTION")).SetAsString(gestion);
    // Both sides are put in capitals, and the stored spelling is what comes back, ready for Ouvrir
    // or Supprimer, which compare the name exactly.
    q.ParamByName(QStringLiteral("LIBELLE")).SetAsString(nom.trimmed().toUpper());
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return SelectionEnregistree{q.Fields(0).AsLargeInt(), q.Fields(1).AsString()};
}

QString TdmSelectionsAvancees::Enregistrer(const QString& gestion, const QString& nom,
                                           const std::optional<SelectionEnregistree>& existante,
                                           const ConditionList& conditions, const CritereList& criteres,
                                           const OperateurList& operateurs) {
    // The name is tested for a new selection only; with `existante`, `nom` is not used at all.
    if (!existante && !NomSelectionValide(nom))
        throw EQorError(
            QStringLiteral("Le nom de la sélection doit compter de 1 à 30 caractères, sans \"&\"."));
    if (conditions.empty() || conditions.size() > static_cast<std::size_t>(kMaxConditions))
        invalide(QStringLiteral("de 1 à 5 conditions"));
    // Nothing is saved that could not be rebuilt from the criteria.
    for (const objConditionSelection& c : conditions) VerifierCondition(c, criteres, operateurs);

    TdmMain& dm = mainModule();
    TransactionGuard transaction(dm);
    std::int64_t id = 0;
    QString libelle;
    if (existante) {
        id = existante->id;
        libelle = existante->libelle;
    } else {
        id = dm.GetNewId();
        libelle = nom.trimmed();
        db::Query insert(MainConnection(),
                         QStringLiteral("INSERT INTO SELECTIONS (SELECTION_ID, GESTION, LIBELLE) "
                                        "VALUES(:ID, :GESTION, :LIBELLE)"));
        insert.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
        insert.ParamByName(QStringLiteral("GESTION")).SetAsString(gestion);
        insert.ParamByName(QStringLiteral("LIBELLE")).SetAsString(libelle);
        insert.ExecSQL();
    }
    // Old rows are removed rather than updated, so saving two conditions over four leaves no third
    // and fourth behind. For a new selection this deletes nothing.
    db::Query purge(MainConnection(), QStringLiteral("DELETE FROM CONDITIONS WHERE SELECTION_ID = :ID"));
    purge.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
    purge.ExecSQL();
    db::Query insert(
        MainConnection(),
        QStringLiteral("INSERT INTO CONDITIONS (SELECTION_ID, ORDRE, CRITERE, OPERATEUR, VALEUR1, VALEUR2, "
                       "INDEX1, INDEX2) VALUES (:ID, :ORDRE, :CRITERE, :OPERATEUR, :VALEUR1, :VALEUR2, "
                       ":INDEX1, :INDEX2)"));
    for (std::size_t ordre = 0; ordre < conditions.size(); ++ordre) {
        const objConditionSelection& c = conditions[ordre];
        insert.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
        // ORDRE starts at 0 and Ouvrir sorts by it, so the conditions return at the same positions
        // and get the same parameter names.
        insert.ParamByName(QStringLiteral("ORDRE")).SetAsInteger(static_cast<std::int64_t>(ordre));
        insert.ParamByName(QStringLiteral("CRITERE")).SetAsInteger(c.critere);
        insert.ParamByName(QStringLiteral("OPERATEUR")).SetAsInteger(c.operateur);
        // The texts are stored as given, without the trimming, capitals or pattern characters that
        // liaison applies at each use.
        insert.ParamByName(QStringLiteral("VALEUR1")).SetAsString(c.valeur1);
        insert.ParamByName(QStringLiteral("VALEUR2")).SetAsString(c.valeur2);
        insert.ParamByName(QStringLiteral("INDEX1")).SetAsInteger(c.index1);
        insert.ParamByName(QStringLiteral("INDEX2")).SetAsInteger(c.index2);
        insert.ExecSQL();
    }
    // Reached only when the name and all its conditions are written; an exception earlier skips
    // the commit.
    transaction.Commit();
    return libelle;
}

std::optional<ConditionList> TdmSelectionsAvancees::Ouvrir(const QString& gestion, const QString& nom,
                                                           const CritereList& criteres,
                                                           const OperateurList& operateurs) {
    // An unknown name makes the subquery NULL, which matches no row, so it gives the same empty
    // result as a selection without conditions.
    db::Query q(
        MainConnection(),
        QStringLiteral("SELECT CRITERE, OPERATEUR, VALEUR1, VALEUR2, INDEX1, INDEX2 FROM CONDITIONS "
                       "WHERE SELECTION_ID = (SELECT SELECTION_ID FROM SELECTIONS WHERE LIBELLE = :NOM "
                       "AND GESTION = :GESTION) ORDER BY ORDRE"));
    q.ParamByName(QStringLiteral("NOM")).SetAsString(nom);
    q.ParamByName(QStringLiteral("GESTION")).SetAsString(gestion);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    ConditionList conditions;
    for (q.First(); !q.Eof(); q.Next()) {
        objConditionSelection c;
        c.critere = q.Fields(0).AsInteger();
        c.operateur = q.Fields(1).AsInteger();
        c.valeur1 = q.Fields(2).AsString();
        c.valeur2 = q.Fields(3).AsString();
        // A missing position reads as -1, the mark of a value that was not picked from a list.
        c.index1 = q.Fields(4).IsNull() ? -1 : q.Fields(4).AsInteger();
        c.index2 = q.Fields(5).IsNull() ? -1 : q.Fields(5).AsInteger();
        try {
            VerifierCondition(c, criteres, operateurs);
        } catch (const ESelectionInvalide&) {
            throw ESelectionInvalide(QStringLiteral("La sélection \"") + nom +
                                     QStringLiteral("\" ne correspond plus aux critères de cette liste."));
        }
        conditions.push_back(c);
    }
    // A value chosen in a list is found again in the list as it is today.
    for (objConditionSelection& c : conditions) {
        if (c.index1 == -1 && c.index2 == -1) continue;
        // The list is queried again for each condition that came from one, even when two share a
        // criterion.
        const std::vector<ValeurListe> valeurs =
            ValeursCritere(criteres[static_cast<std::size_t>(c.critere)]);
        const auto position = [&](const QString& valeur) {
            for (std::size_t i = 0; i < valeurs.size(); ++i)
                if (valeurs[i].valeur == valeur) return static_cast<int>(i);
            return 0;
        };
        // Each position is tested by itself, so a typed value keeps its -1 beside one chosen in
        // the list.
        if (c.index1 != -1) c.index1 = position(c.valeur1);
        if (c.index2 != -1) c.index2 = position(c.valeur2);
    }
    return conditions;
}

void TdmSelectionsAvancees::Supprimer(const QString& gestion, const QString& nom) {
    TdmMain& dm = mainModule();
    TransactionGuard transaction(dm);
    // Conditions go first because they are found through their SELECTIONS row; once that row is
    // gone the subquery would match nothing and they would stay behind.
    db::Query conditions(
        MainConnection(),
        QStringLiteral("DELETE FROM CONDITIONS WHERE SELECTION_ID IN (SELECT SELECTION_ID FROM SELECTIONS "
                       "WHERE GESTION = :GESTION AND LIBELLE = :NOM)"));
    conditions.ParamByName(QStringLiteral("GESTION")).SetAsString(gestion);
    conditions.ParamByName(QStringLiteral("NOM")).SetAsString(nom);
    conditions.ExecSQL();
    db::Query selections(
        MainConnection(),
        QStringLiteral("DELETE FROM SELECTIONS WHERE GESTION = :GESTION AND LIBELLE = :NOM"));
    selections.ParamByName(QStringLiteral("GESTION")).SetAsString(gestion);
    selections.ParamByName(QStringLiteral("NOM")).SetAsString(nom);
    selections.ExecSQL();
    transaction.Commit();
}

std::vector<ValeurListe> TdmSelectionsAvancees::ValeursCritere(const objCritereSelection& critere) {
    std::vector<ValeurListe> out;
    // A criterion without a query simply has no list, and no statement is run.
    if (critere.requeteValeurs.trimmed().isEmpty()) return out;
    db::Query q(MainConnection(), critere.requeteValeurs);
    db::Bind(q, critere.parametresValeurs);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList colonnes;
        // Every column is read as text so that the display format can refer to any of them by
        // number.
        for (int i = 0; i < q.FieldCount(); ++i) colonnes << q.Fields(i).AsString();
        // value(0) gives an empty text rather than an invalid access if there is no column.
        out.push_back({colonnes.value(0), LigneValeur(critere.formatAffichage, colonnes)});
    }
    return out;
}

}  // namespace qor
