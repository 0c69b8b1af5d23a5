/*
 * Builds and runs the SELECTs behind a panel that picks a chapter, an account and a management
 * code and shows what remains on each. Expense lists mostly start from valid IMPUTATIONS lines, so
 * they carry the establishment's own identifiers. Revenue lists start from the reference tables,
 * and their identifiers must go through ChapitreRecetteId and CompteId before a line can be looked
 * up. The three identifiers then lead to one line through ImputationId. Each call queries the
 * connection afresh and only reads; a missing identifier comes back as -1 and a missing amount as
 * an empty optional.
 */
#include "pilvo/chapters/classic_panel_queries.h"

#include "pilvo/budget/available_credit.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::budget;

namespace qor::pilvo::chapters {

namespace {

const QString kSep = QStringLiteral(" - ");

// The conditions every chapter list adds for the user's and the series' allowed chapters, on a
// column holding a reference chapter's identifier.
void restrictionsChapitre(const TFiltresPanel& f, const QString& colonne, QString& sql, db::NamedValues& v) {
    // -1 means no restriction. The text added begins with AND, so the query must already have a
    // WHERE clause, and colonne is pasted in as it is, so it must be a column name written in the
    // code. The parameter names are fixed, which allows one call per query. A user without a
    // matching profile gets an empty list.
    if (f.utilisateurRestreint != -1) {
        sql +=
            QStringLiteral(" AND ") + colonne +
            QStringLiteral(
                " IN (SELECT PC.CHAPITRE_REFERENCE_ID FROM PROFILS_POUR_CHAPITRES PC "
                "JOIN ACCEDE AC ON PC.RESTRICTION_CHAPITRE_ID = AC.RESTRICTION_CHAPITRE_ID "
                "WHERE AC.ETABLISSEMENT_ID = :restriction_etab AND AC.UTILISATEUR_ID = :restriction_user)");
        v.push_back({QStringLiteral("restriction_etab"), f.etablissementId});
        v.push_back({QStringLiteral("restriction_user"), f.utilisateurRestreint});
    }
    // The series filter is independent of the user filter; when both apply, a chapter has to pass
    // both.
    if (f.serieId != -1) {
        sql += QStringLiteral(" AND ") + colonne +
               QStringLiteral(
                   " IN (SELECT ALC.CHAPITRE_REFERENCE_ID FROM AUTORISE_LES_CHAPITRES ALC "
                   "WHERE ALC.SERIE_ID = :serie)");
        v.push_back({QStringLiteral("serie"), f.serieId});
    }
}

// The chapters having a line whose account meets a condition on its reference CR2.
QString chapitresAvecCompte(const QString& condition) {
    return QStringLiteral(
               " AND I.CHAPITRE_ID IN (SELECT I2.CHAPITRE_ID FROM IMPUTATIONS I2 "
               "JOIN COMPTES C2 ON C2.COMPTE_ID = I2.COMPTE_ID "
               "JOIN COMPTES_REFERENCES CR2 ON CR2.COMPTE_REFERENCE_ID = C2.COMPTE_REFERENCE_ID "
               "WHERE I2.CHAPITRE_ID IS NOT NULL AND (") +
           condition + QStringLiteral("))");
}

// Each row as "code - label" with its identifier and, when the query has one, its amount.
TListePanel lire(db::Query& q, const char* id, const char* code, const char* libelle, const char* montant) {
    TListePanel r;
    for (q.First(); !q.Eof(); q.Next()) {
        TElementPanel e;
        e.id = q.FieldByName(QString::fromLatin1(id)).AsInteger();
        // The code has to come first in the text: EstClasseGlobale recognises a global account by
        // the position of the dot in it.
        e.texte = q.FieldByName(QString::fromLatin1(code)).AsString() + kSep +
                  q.FieldByName(QString::fromLatin1(libelle)).AsString();
        // A null montant means that the query has no amount column, and the element then keeps its
        // initial amount.
        if (montant) e.montant = q.FieldByName(QString::fromLatin1(montant)).AsCurrency();
        r.push_back(std::move(e));
    }
    return r;
}

// The query must name its result MONTANT. Having no row and having a NULL amount both count as
// nothing: an aggregate without GROUP BY returns one row even when no line matched, so testing for
// emptiness alone would not be enough.
std::optional<Currency> montantOuRien(db::Connection& c, const QString& sql, const db::NamedValues& v) {
    auto q = db::OpenStatement(c, sql, v);
    if (q->IsEmpty()) return std::nullopt;
    const auto& f = q->FieldByName(QStringLiteral("MONTANT"));
    if (f.IsNull()) return std::nullopt;
    return f.AsCurrency();
}

// -1 is the fallback handed to ScalarInteger and the mark for "none" throughout these queries;
// ARecouvrerLigne tests for it. It suits the MIN lookups, which give NULL when nothing matches.
int entierOuMoinsUn(db::Connection& c, const QString& sql, const db::NamedValues& v) {
    return static_cast<int>(db::ScalarInteger(c, sql, v, -1));
}

}  // namespace

// G and A, in either case, share the letter A, and any other type becomes C: g gives A, L gives C.
// The account lists compare such a letter with TYPE_ETABLISSEMENT.
QChar LettreTypeEtablissement(QChar type) {
    const QChar t = type.toUpper();
    return (t == QLatin1Char('G') || t == QLatin1Char('A')) ? QLatin1Char('A') : QLatin1Char('C');
}

// Only the ASCII digits count, and an empty code is not a number. A code that passes can serve as
// a LIKE prefix, since it cannot contain a wildcard.
bool EstNombreEntier(const QString& code) {
    if (code.isEmpty()) return false;
    for (QChar ch : code)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    return true;
}

// True when the first dot is the second character: "6. - Charges" qualifies, while "60.1 - Achats"
// has its dot at index 2 and does not.
bool EstClasseGlobale(const QString& texte) {
    return texte.indexOf(QLatin1Char('.')) == 1;
}

// ---- expense side ----

TListePanel TRequetesPanelImputation::ChapitresDepense(const TFiltresPanel& f) const {
    // The join gives one row per line of a chapter. The amount belongs to the chapter and is the
    // same on each of those rows, so DISTINCT reduces them to one item.
    QString sql = QStringLiteral(
        "SELECT DISTINCT I.CHAPITRE_ID, CR.CODE, CH.LIBELLE, CH.CREDITS - CH.MOUVEMENTS AS MONTANT "
        "FROM IMPUTATIONS I JOIN CHAPITRES CH ON CH.CHAPITRE_ID = I.CHAPITRE_ID "
        "JOIN CHAPITRES_REFERENCES CR ON CR.CHAPITRE_REFERENCE_ID = CH.CHAPITRE_REFERENCE_ID "
        "WHERE CH.ETABLISSEMENT_ID = :etab AND UPPER(CH.UTILISATION) = 'D' AND UPPER(I.VALIDE) = 'O'");
    db::NamedValues v{{QStringLiteral("etab"), f.etablissementId}};
    restrictionsChapitre(f, QStringLiteral("CH.CHAPITRE_REFERENCE_ID"), sql, v);
    // The global account 6. is let through beside the accounts marked for attenuation. This filter
    // and the next each add their own subquery, so two different lines of a chapter may satisfy
    // them.
    if (f.attenuation)
        sql +=
            chapitresAvecCompte(QStringLiteral("UPPER(CR2.ATTENUATION) = 'O' OR UPPER(CR2.NUMERO) = '6.'"));
    if (f.opCapital) sql += chapitresAvecCompte(QStringLiteral("UPPER(CR2.OPERATION_EN_CAPITAL) <> 'O'"));
    // The identifier settles the order between chapters with the same code. With DISTINCT, both
    // sort columns have to be in the select list.
    sql += QStringLiteral(" ORDER BY CR.CODE, I.CHAPITRE_ID");
    auto q = db::OpenStatement(c_, sql, v);
    return lire(*q, "CHAPITRE_ID", "CODE", "LIBELLE", "MONTANT");
}

TListePanel TRequetesPanelImputation::ComptesDepense(int chapitreId, const TFiltresPanel& f) const {
    // An account can have several lines in a chapter, one per management code for instance. The
    // flag true asks for the form that fits the GROUP BY, giving one amount per account;
    // ARecouvrerLigne passes false for its single line.
    QString sql = QStringLiteral("SELECT C.COMPTE_ID, CR.NUMERO, CR.LIBELLE, ") +
                  DisponibleSQL(FormuleDisponible::Depense, QStringLiteral("I"), true) +
                  QStringLiteral(
                      " AS MONTANT FROM IMPUTATIONS I JOIN COMPTES C ON I.COMPTE_ID = C.COMPTE_ID "
                      "JOIN COMPTES_REFERENCES CR ON C.COMPTE_REFERENCE_ID = CR.COMPTE_REFERENCE_ID "
                      "WHERE I.CHAPITRE_ID = :chapitre AND UPPER(I.VALIDE) = 'O'");
    // The account is already joined to each row, so the filters apply to it directly, with no need
    // for the subquery used for chapters.
    if (f.attenuation) sql += QStringLiteral(" AND (UPPER(CR.ATTENUATION) = 'O' OR UPPER(CR.NUMERO) = '6.')");
    if (f.opCapital) sql += QStringLiteral(" AND UPPER(CR.OPERATION_EN_CAPITAL) <> 'O'");
    sql += QStringLiteral(" GROUP BY C.COMPTE_ID, CR.NUMERO, CR.LIBELLE ORDER BY CR.NUMERO");
    auto q = db::OpenStatement(c_, sql, {{QStringLiteral("chapitre"), chapitreId}});
    return lire(*q, "COMPTE_ID", "NUMERO", "LIBELLE", "MONTANT");
}

TListePanel TRequetesPanelImputation::CodesGestionDepense(int chapitreId, int compteId) const {
    // One item per code: its line's credit (the lines' sum, should a code be used twice).
    const QString sql =
        QStringLiteral("SELECT I.CODE_GESTION_ID, C.CODE_GESTION, C.LIBELLE, ") +
        SommeDisponibleSQL(FormuleDisponible::Depense, QStringLiteral("I")) +
        QStringLiteral(
            " AS MONTANT FROM IMPUTATIONS I JOIN CODES_GESTIONS C ON I.CODE_GESTION_ID = C.CODE_GESTION_ID "
            "WHERE I.CHAPITRE_ID = :chapitre AND I.COMPTE_ID = :compte AND UPPER(I.VALIDE) = 'O' "
            "GROUP BY I.CODE_GESTION_ID, C.CODE_GESTION, C.LIBELLE ORDER BY C.CODE_GESTION, "
            "I.CODE_GESTION_ID");
    auto q = db::OpenStatement(
        c_, sql, {{QStringLiteral("chapitre"), chapitreId}, {QStringLiteral("compte"), compteId}});
    return lire(*q, "CODE_GESTION_ID", "CODE_GESTION", "LIBELLE", "MONTANT");
}

// Offers the accounts that a chapter could use, whether or not it has a line for them. The items
// carry COMPTE_REFERENCE_ID, not the COMPTE_ID given by ComptesDepense, so the two must not be
// mixed.
TListePanel TRequetesPanelImputation::ComptesPossiblesDepense(int chapitreId, QChar lettreType,
                                                              const TFiltresPanel& f) const {
    auto ch = db::OpenStatement(
        c_,
        QStringLiteral("SELECT CR.CODE, UPPER(CR.CODE_SERVICE) AS CODE_SERVICE FROM CHAPITRES CH "
                       "JOIN CHAPITRES_REFERENCES CR ON CR.CHAPITRE_REFERENCE_ID = CH.CHAPITRE_REFERENCE_ID "
                       "WHERE CH.CHAPITRE_ID = :chapitre"),
        {{QStringLiteral("chapitre"), chapitreId}});
    // An unknown chapter gives an empty list, since without its code and service there is nothing
    // to select by.
    if (ch->IsEmpty()) return {};
    const QString code = ch->FieldByName(QStringLiteral("CODE")).AsString();
    const QString service = ch->FieldByName(QStringLiteral("CODE_SERVICE")).AsString();
    QString sql = QStringLiteral(
        "SELECT COMPTE_REFERENCE_ID, NUMERO, LIBELLE FROM COMPTES_REFERENCES "
        "WHERE UPPER(UTILISATION) <> 'R' AND UPPER(TYPE_ETABLISSEMENT) = :type AND OPERATION_EN_CAPITAL = "
        ":capital");
    // A chapter of service Z takes only accounts marked as capital operations, and other chapters
    // only the unmarked ones. With opCapital set, a Z chapter therefore gets nothing: the account
    // would have to be O and not O at once.
    db::NamedValues v{{QStringLiteral("type"), QString(lettreType)},
                      {QStringLiteral("capital"),
                       service == QLatin1String("Z") ? QStringLiteral("O") : QStringLiteral("N")}};
    // Chapter 60 is limited to accounts whose number begins with 60. A chapter whose code is not
    // purely digits gets no limit on the number.
    if (EstNombreEntier(code)) {
        sql += QStringLiteral(" AND NUMERO LIKE :prefixe");
        v.push_back({QStringLiteral("prefixe"), code + QLatin1Char('%')});
    }
    // The global account needs no exception here, unlike in ComptesDepense, because the loop below
    // removes the global accounts anyway.
    if (f.attenuation) sql += QStringLiteral(" AND UPPER(ATTENUATION) = 'O'");
    if (f.opCapital) sql += QStringLiteral(" AND UPPER(OPERATION_EN_CAPITAL) <> 'O'");
    sql += QStringLiteral(" ORDER BY NUMERO");
    auto q = db::OpenStatement(c_, sql, v);
    TListePanel r;
    for (const auto& e : lire(*q, "COMPTE_REFERENCE_ID", "NUMERO", "LIBELLE", nullptr))
        if (!EstClasseGlobale(e.texte)) r.push_back(e);
    return r;
}

// ---- revenue side ----

TListePanel TRequetesPanelImputation::ChapitresRecette(const TFiltresPanel& f) const {
    // The list covers the reference chapters open to revenue, even those the establishment has not
    // created. The label is that of the establishment's own revenue chapter with the lowest
    // identifier, or the reference label when there is none.
    QString sql = QStringLiteral(
        "SELECT CR.CHAPITRE_REFERENCE_ID, CR.CODE, UPPER(CR.CODE_SERVICE) AS CODE_SERVICE, "
        "COALESCE((SELECT CH.LIBELLE FROM CHAPITRES CH WHERE CH.CHAPITRE_REFERENCE_ID = "
        "CR.CHAPITRE_REFERENCE_ID "
        "AND CH.ETABLISSEMENT_ID = :etab AND UPPER(CH.UTILISATION) = 'R' ORDER BY CH.CHAPITRE_ID LIMIT 1), "
        "CR.LIBELLE) AS LIBELLE FROM CHAPITRES_REFERENCES CR WHERE UPPER(CR.UTILISATION) <> 'D'");
    db::NamedValues v{{QStringLiteral("etab"), f.etablissementId}};
    restrictionsChapitre(f, QStringLiteral("CR.CHAPITRE_REFERENCE_ID"), sql, v);
    sql += QStringLiteral(" ORDER BY CR.CODE, CR.CHAPITRE_REFERENCE_ID");
    auto q = db::OpenStatement(c_, sql, v);
    TListePanel r;
    // The rows are read here and not by lire, because ComptesRecette needs the code and the
    // service as separate values.
    for (q->First(); !q->Eof(); q->Next()) {
        TElementPanel e;
        // This is a reference identifier; ChapitreRecetteId turns it into the establishment's
        // chapter, if there is one.
        e.id = q->FieldByName(QStringLiteral("CHAPITRE_REFERENCE_ID")).AsInteger();
        e.code = q->FieldByName(QStringLiteral("CODE")).AsString();
        e.codeService = q->FieldByName(QStringLiteral("CODE_SERVICE")).AsString();
        e.texte = e.code + kSep + q->FieldByName(QStringLiteral("LIBELLE")).AsString();
        r.push_back(std::move(e));
    }
    return r;
}

// Takes the whole chapter item because its code and service decide the selection; an item from
// ChapitresRecette has both filled in, while one read by lire does not.
TListePanel TRequetesPanelImputation::ComptesRecette(const TElementPanel& chapitre, QChar lettreType,
                                                     const TFiltresPanel& f) const {
    QString sql = QStringLiteral(
        "SELECT COMPTE_REFERENCE_ID, NUMERO, LIBELLE FROM COMPTES_REFERENCES "
        "WHERE UPPER(UTILISATION) <> 'D' AND UPPER(TYPE_ETABLISSEMENT) = :type AND OPERATION_EN_CAPITAL = "
        ":capital");
    db::NamedValues v{
        {QStringLiteral("type"), QString(lettreType)},
        {QStringLiteral("capital"),
         chapitre.codeService == QLatin1String("Z") ? QStringLiteral("O") : QStringLiteral("N")}};
    if (EstNombreEntier(chapitre.code)) {
        // Chapter 70 keeps 7062 through the prefix, but 70% would lose the global account 7., so
        // that one is named separately. Global accounts stay in this list, unlike in
        // ComptesPossiblesDepense.
        sql += QStringLiteral(" AND (NUMERO LIKE :prefixe OR NUMERO = '7.')");
        v.push_back({QStringLiteral("prefixe"), chapitre.code + QLatin1Char('%')});
    }
    if (f.attenuation) sql += QStringLiteral(" AND (UPPER(ATTENUATION) = 'O' OR UPPER(NUMERO) = '7.')");
    if (f.opCapital) sql += QStringLiteral(" AND UPPER(OPERATION_EN_CAPITAL) <> 'O'");
    sql += QStringLiteral(" ORDER BY NUMERO");
    auto q = db::OpenStatement(c_, sql, v);
    return lire(*q, "COMPTE_REFERENCE_ID", "NUMERO", "LIBELLE", nullptr);
}

// Offers all the establishment's codes, whatever the chapter or account, and so without an amount.
TListePanel TRequetesPanelImputation::CodesGestionEtablissement(const QString& etablissementId) const {
    auto q = db::OpenStatement(
        c_,
        QStringLiteral("SELECT CODE_GESTION_ID, CODE_GESTION, LIBELLE FROM CODES_GESTIONS "
                       "WHERE ETABLISSEMENT_ID = :etab ORDER BY CODE_GESTION, CODE_GESTION_ID"),
        {{QStringLiteral("etab"), etablissementId}});
    return lire(*q, "CODE_GESTION_ID", "CODE_GESTION", "LIBELLE", nullptr);
}

// The same reference chapter may also exist on the expense side, so the use R is part of the
// search. Should several match, MIN settles on the lowest identifier.
int TRequetesPanelImputation::ChapitreRecetteId(const QString& etablissementId,
                                                int chapitreReferenceId) const {
    return entierOuMoinsUn(
        c_,
        QStringLiteral("SELECT MIN(CHAPITRE_ID) FROM CHAPITRES WHERE ETABLISSEMENT_ID = :etab "
                       "AND CHAPITRE_REFERENCE_ID = :ref AND UPPER(UTILISATION) = 'R'"),
        {{QStringLiteral("etab"), etablissementId}, {QStringLiteral("ref"), chapitreReferenceId}});
}

int TRequetesPanelImputation::CompteId(const QString& etablissementId, int compteReferenceId) const {
    return entierOuMoinsUn(
        c_,
        QStringLiteral("SELECT MIN(COMPTE_ID) FROM COMPTES WHERE ETABLISSEMENT_ID = :etab "
                       "AND COMPTE_REFERENCE_ID = :ref"),
        {{QStringLiteral("etab"), etablissementId}, {QStringLiteral("ref"), compteReferenceId}});
}

std::optional<Currency> TRequetesPanelImputation::ARecouvrerChapitre(const QString& etablissementId,
                                                                     int chapitreReferenceId) const {
    // The EXISTS passes over chapters without any line: the amount comes from the first chapter
    // that has one, and the result is empty when none does, which is not the same as an amount of
    // 0.
    return montantOuRien(
        c_,
        QStringLiteral("SELECT CH.CREDITS - CH.MOUVEMENTS AS MONTANT FROM CHAPITRES CH "
                       "WHERE CH.ETABLISSEMENT_ID = :etab AND CH.CHAPITRE_REFERENCE_ID = :ref "
                       "AND UPPER(CH.UTILISATION) = 'R' "
                       "AND EXISTS (SELECT 1 FROM IMPUTATIONS I WHERE I.CHAPITRE_ID = CH.CHAPITRE_ID) "
                       "ORDER BY CH.CHAPITRE_ID LIMIT 1"),
        {{QStringLiteral("etab"), etablissementId}, {QStringLiteral("ref"), chapitreReferenceId}});
}

std::optional<Currency> TRequetesPanelImputation::ARecouvrerCompte(int chapitreId, int compteId) const {
    // The amount covers all the lines of the chapter and account, whatever their management code,
    // and there is no GROUP BY. When no line matches, it is the NULL test in montantOuRien that
    // yields an empty result.
    return montantOuRien(c_,
                         QStringLiteral("SELECT ") +
                             DisponibleSQL(FormuleDisponible::RecetteControle, QStringLiteral("I"), true) +
                             QStringLiteral(" AS MONTANT FROM IMPUTATIONS I WHERE I.CHAPITRE_ID = :chapitre "
                                            "AND I.COMPTE_ID = :compte"),
                         {{QStringLiteral("chapitre"), chapitreId}, {QStringLiteral("compte"), compteId}});
}

std::optional<Currency> TRequetesPanelImputation::ARecouvrerLigne(int chapitreId, int compteId,
                                                                  int codeGestionId) const {
    // A codeGestionId of -1 asks for the line without a management code, as ImputationId
    // understands it. With no such line, the amount is not queried at all.
    const int ligne = ImputationId(chapitreId, compteId, codeGestionId);
    if (ligne == -1) return std::nullopt;
    return montantOuRien(c_,
                         QStringLiteral("SELECT ") +
                             DisponibleSQL(FormuleDisponible::RecetteControle, QStringLiteral("I"), false) +
                             QStringLiteral(" AS MONTANT FROM IMPUTATIONS I WHERE I.IMPUTATION_ID = :ligne"),
                         {{QStringLiteral("ligne"), ligne}});
}

// One line with a code is enough for a yes, even if other lines of the same account have none.
bool TRequetesPanelImputation::CompteAvecCodesGestion(int chapitreId, int compteId) const {
    return db::Exists(
        c_,
        QStringLiteral("SELECT 1 FROM IMPUTATIONS WHERE CHAPITRE_ID = :chapitre AND COMPTE_ID = :compte "
                       "AND CODE_GESTION_ID IS NOT NULL LIMIT 1"),
        {{QStringLiteral("chapitre"), chapitreId}, {QStringLiteral("compte"), compteId}});
}

// ---- both sides ----

int TRequetesPanelImputation::ImputationId(int chapitreId, int compteId, int codeGestionId) const {
    // The statement ends on an open AND that one of the two branches below must complete. If
    // several lines match, MIN keeps the lowest identifier, so repeated calls give the same line.
    QString sql = QStringLiteral(
        "SELECT MIN(IMPUTATION_ID) FROM IMPUTATIONS WHERE CHAPITRE_ID = :chapitre AND COMPTE_ID = :compte "
        "AND ");
    db::NamedValues v{{QStringLiteral("chapitre"), chapitreId}, {QStringLiteral("compte"), compteId}};
    // In SQL a comparison with NULL is never true, so a line without a code has to be asked for
    // with IS NULL and not by binding a value.
    if (codeGestionId == -1) {
        sql += QStringLiteral("CODE_GESTION_ID IS NULL");
    } else {
        sql += QStringLiteral("CODE_GESTION_ID = :code");
        v.push_back({QStringLiteral("code"), codeGestionId});
    }
    return entierOuMoinsUn(c_, sql, v);
}

std::optional<TLigneChapitre> TRequetesPanelImputation::LireImputation(int imputationId) const {
    auto q =
        db::OpenStatement(c_,
                          QStringLiteral("SELECT CHAPITRE_ID, COMPTE_ID, CODE_GESTION_ID FROM IMPUTATIONS "
                                         "WHERE IMPUTATION_ID = :ligne"),
                          {{QStringLiteral("ligne"), imputationId}});
    if (q->IsEmpty()) return std::nullopt;
    // NULL columns become -1, the value ImputationId takes for "no code", so the result can be
    // passed back to it.
    auto id = [&](const char* nom) {
        const auto& f = q->FieldByName(QString::fromLatin1(nom));
        return f.IsNull() ? -1 : f.AsInteger();
    };
    return TLigneChapitre{imputationId, id("CHAPITRE_ID"), id("COMPTE_ID"), id("CODE_GESTION_ID")};
}

// Goes from the establishment's chapter back to its reference, the reverse of ChapitreRecetteId;
// an unknown chapter gives -1.
int TRequetesPanelImputation::ChapitreReferenceId(int chapitreId) const {
    return entierOuMoinsUn(
        c_, QStringLiteral("SELECT CHAPITRE_REFERENCE_ID FROM CHAPITRES WHERE CHAPITRE_ID = :chapitre"),
        {{QStringLiteral("chapitre"), chapitreId}});
}

// The reverse of CompteId, with the same -1 for an unknown account.
int TRequetesPanelImputation::CompteReferenceId(int compteId) const {
    return entierOuMoinsUn(
        c_, QStringLiteral("SELECT COMPTE_REFERENCE_ID FROM COMPTES WHERE COMPTE_ID = :compte"),
        {{QStringLiteral("compte"), compteId}});
}

}  // namespace qor::pilvo::chapters
