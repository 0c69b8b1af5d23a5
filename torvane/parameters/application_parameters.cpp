/*
 * Reads the application parameters and the accounting agency from the database, and writes them
 * back in groups. ChargerParam records what CONSTANTES and the agency tables held when the values
 * were loaded. Each Ecrire… method then opens an Ecriture, which starts a transaction and checks
 * that record, runs the Creer…, Modifier… and MAJ… statements, and commits. The statement methods
 * open no transaction themselves, so they rely on their caller for rollback. Failures leave as
 * exceptions, often logged through echec and raised again with a message for the user. Dates are
 * handled as French patterns on the caller's side and stored with the letters d, M and y.
 */
#include "torvane/parameters/application_parameters.h"

#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "torvane/shell/administration.h"

namespace qor::torvane::parameters {

namespace {

// Starts the text of the log entries written here, ahead of the message itself.
const QString kPrefixe = QStringLiteral("TORVANE : ");
// Begins at B because "A" goes to the accounting agency itself. That leaves 25 letters, so lettrer
// can serve at most 25 other establishments.
const QString kLettres = QStringLiteral("BCDEFGHIJKLMNOPQRSTUVWXYZ");

// Strips trailing white space only; leading spaces stay. A value made of spaces alone becomes
// empty, which lets callers test isEmpty() on padded columns.
QString rtrim(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    s.truncate(n);
    return s;
}

// `de` must be given in lower case, since each character is lowered before the comparison. The
// replacement keeps the case it found: with d to j, "D" becomes "J" and "d" becomes "j".
QString remplacer(QString s, QChar de, QChar vers) {
    for (QChar& c : s)
        if (c.toLower() == de) c = c.isUpper() ? vers.toUpper() : vers;
    return s;
}

}  // namespace

// The letter present decides the direction, and "y" is tested first. "dd/MM/yy" holds a "y" and
// gives "jj/MM/aa"; "jj/mm/aa" holds none but has an "a", and gives "dd/mm/yy". The month letters
// are never touched here. A pattern with neither letter comes back unchanged.
QString ConvertirFormatDate(const QString& format) {
    if (format.contains(QLatin1Char('y'), Qt::CaseInsensitive))
        return remplacer(remplacer(format, QLatin1Char('d'), QLatin1Char('j')), QLatin1Char('y'), QLatin1Char('a'));
    if (format.contains(QLatin1Char('a'), Qt::CaseInsensitive))
        return remplacer(remplacer(format, QLatin1Char('j'), QLatin1Char('d')), QLatin1Char('a'), QLatin1Char('y'));
    return format;
}

// The argument must be a French pattern, because the conversion works both ways: "JJ/MM/AA" is
// lowered, becomes "dd/mm/yy", then "dd/MM/yy", whereas an already stored "dd/MM/yy" would come
// out as "jj/MM/aa".
QString FormatDateStocke(const QString& francais) {
    QString s = ConvertirFormatDate(francais.toLower());
    // This has to follow the lowering above, which would undo it. In Qt's date and time patterns a
    // capital M is the month and a small m the minutes.
    s.replace(QLatin1Char('m'), QLatin1Char('M'));
    return s;
}

// Three orders of day, month and year, each with the separators "/", "-" and ".". All are French
// patterns holding an "a", so FormatDateStocke accepts them as they are: "aa.mm.jj" is stored as
// "yy.MM.dd". The list is built once, and the reference stays valid until the program ends.
const QStringList& FormatsDates() {
    static const QStringList f{QStringLiteral("jj/mm/aa"), QStringLiteral("mm/jj/aa"), QStringLiteral("aa/mm/jj"),
                               QStringLiteral("jj-mm-aa"), QStringLiteral("mm-jj-aa"), QStringLiteral("aa-mm-jj"),
                               QStringLiteral("jj.mm.aa"), QStringLiteral("mm.jj.aa"), QStringLiteral("aa.mm.jj")};
    return f;
}

// The data module is kept by reference and must outlive this object; the session is kept as a
// copy.
TdmParamAppli::TdmParamAppli(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

// Splits a failure in two: the technical cause goes to the log with the operation's name, and the
// caller gets an EQorError carrying only the message for the user. It never returns, so a catch
// block that ends with it needs no return value.
void TdmParamAppli::echec(const QString& logText, const QString& message, const std::exception& e, const QString& op) {
    dm_.Log('E', kPrefixe + logText + QString::fromUtf8(e.what()), QStringLiteral("TdmParamAppli.") + op);
    throw EQorError(message);
}

// Values are read by position, so the column order of the SELECT and the Fields indexes must
// change together.
TParametres TdmParamAppli::LireParam() {
    TParametres p;
    try {
        auto q = db::OpenStatement(conn(), QStringLiteral(
                                               "SELECT C.EXPRESSION_EURO_ID, UPPER(TRIM(C.NOMENCLATURE_REFERENCE)), "
                                               "C.CODE_METROPOLE, C.ANNEE_EXERCICE, C.NB_DECIMALES, C.MAX_NATURE_DEPENSE, "
                                               "C.FORMAT_DATE, C.SEPA FROM CONSTANTES C LIMIT 1"));
        // Without a row the defaults are returned with `existe` still false, which tells an
        // uninitialised base apart from one whose parameters are zero or empty.
        if (q->IsEmpty()) return p;
        p.existe = true;
        p.expressionId = q->Fields(0).IsNull() ? QString() : rtrim(q->Fields(0).AsString());
        // The query has already trimmed and upper-cased the flag, so "o " counts as yes. Anything
        // other than "O", a null included, reads as no.
        p.reference = q->Fields(1).AsString() == QLatin1String("O");
        p.codeMetropole = rtrim(q->Fields(2).AsString());
        p.annee = q->Fields(3).AsInteger();
        p.decimales = q->Fields(4).AsInteger();
        p.maxNatureDepense = q->Fields(5).AsCurrency();
        p.formatDate = rtrim(q->Fields(6).AsString());
        p.sepa = rtrim(q->Fields(7).AsString());
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la lecture des paramètres application"),
              QStringLiteral("Erreur à la lecture des paramètres application"), e, QStringLiteral("LireParam"));
    }
    return p;
}

TParametres TdmParamAppli::ChargerParam() {
    // Left out: NOMENCLATURE_VERROUILLEE, which the general accounts set when their chart is first
    // used, and IDENTIFIANT_EMETTEUR, which their agency parameters write; this dialog writes
    // neither once the base exists.
    constantes_.Charger(conn(), {{QStringLiteral("SELECT CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, CODE_METROPOLE, "
                                                 "ANNEE_EXERCICE, NB_DECIMALES, EXERCICE, seuil_marches, MAX_NATURE_DEPENSE, "
                                                 "A_BASCULER, SEPA, FORMAT_DATE, EURO_DATE_1, EURO_DATE_2, EURO_DATE_3, EURO_CLE "
                                                 "FROM CONSTANTES ORDER BY CONSTANTES_ID"),
                                  {}}});
    // The establishments' other columns are their own windows' business.
    agence_.Charger(conn(), {{QStringLiteral("SELECT * FROM AGENCES ORDER BY AGENCE_ID"), {}},
                             {QStringLiteral("SELECT ETABLISSEMENT_ID, AGENCE_ID, LETTRE_ENCAISSEMENTS FROM ETABLISSEMENTS WHERE "
                                             "UPPER(COMPTA_GENE) = 'O' ORDER BY ETABLISSEMENT_ID"),
                              {}}});
    // The displayed values are read after both fingerprints are taken. If another workstation
    // writes in between, the fingerprint is the older of the two and the next save refuses,
    // instead of overwriting a change the user never saw.
    return LireParam();
}

// The euro itself is left out, so the list holds just the other expressions, sorted by label.
std::vector<TExpression> TdmParamAppli::LireExpressions() {
    std::vector<TExpression> r;
    try {
        auto q = db::OpenStatement(conn(), QStringLiteral("SELECT EXPRESSION_EURO_ID, LIBELLE, DECIMALES_COMPTABLE FROM "
                                                          "EXPRESSIONS_EURO WHERE EXPRESSION_EURO_ID <> 'EUR' "
                                                          "ORDER BY LIBELLE, LIBELLE_SECONDE"));
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({rtrim(q->Fields(0).AsString()), rtrim(q->Fields(1).AsString()), q->Fields(2).AsInteger()});
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la lecture des expressions de la zone euro"),
              QStringLiteral("Erreur à la lecture des expressions de la zone euro"), e, QStringLiteral("LireExpressions"));
    }
    return r;
}

// A failure here is logged and not raised. The caller then gets the rows read so far, possibly
// none, and cannot tell this from a base where no establishment qualifies.
std::vector<TAgenceLigne> TdmParamAppli::RemplirComboAgenceID() {
    std::vector<TAgenceLigne> r;
    try {
        auto q = db::OpenStatement(conn(), QStringLiteral("SELECT ETABLISSEMENT_ID, PATRONYME FROM ETABLISSEMENTS "
                                                          "WHERE COMPTA_GENE = 'O' ORDER BY ETABLISSEMENT_ID"));
        for (q->First(); !q->Eof(); q->Next()) r.push_back({rtrim(q->Fields(0).AsString()), rtrim(q->Fields(1).AsString())});
    } catch (const std::exception& e) {
        dm_.Log('I', kPrefixe + QStringLiteral("Impossible de remplir la Combo des numéros d'agence"),
                QString::fromUtf8(e.what()));
    }
    return r;
}

// True means that CREANCES holds no row at all. On a failed query the original exception goes on
// to the caller after logging, so neither answer is ever given by default.
bool TdmParamAppli::VerifCreances() {
    try {
        return !db::Exists(conn(), QStringLiteral("SELECT 1 FROM CREANCES LIMIT 1"));
    } catch (const std::exception& e) {
        dm_.Log('W', kPrefixe + QStringLiteral("erreur lors de la verification de creances"), QString::fromUtf8(e.what()));
        throw;
    }
}

// True means that no transferred authorisation exists apart from those of type "RR". A row whose
// type is null does not count, since in SQL a comparison with null is not true.
bool TdmParamAppli::VerifHabilitations() {
    try {
        return !db::Exists(conn(), QStringLiteral("SELECT 1 FROM HABILITATIONS_REGIES WHERE TRANSFERE = 'O' AND "
                                                  "TYPE_HABILITATION_ID <> 'RR' LIMIT 1"));
    } catch (const std::exception& e) {
        dm_.Log('W', kPrefixe + QStringLiteral("erreur lors de la verification des habilitations"), QString::fromUtf8(e.what()));
        throw;
    }
}

// One row in any of the four tables is enough for true; it does not show that all four are filled.
bool TdmParamAppli::TablesReferenceChargees() {
    return db::Exists(conn(), QStringLiteral("SELECT 1 FROM FONCTION_COMPTE UNION ALL SELECT 1 FROM AUTORISE_COMPTE "
                                             "UNION ALL SELECT 1 FROM EGALITES_DEBITS UNION ALL SELECT 1 FROM "
                                             "EGALITES_CREDITS LIMIT 1"));
}

bool TdmParamAppli::ExisteEtablissements() {
    return db::Exists(conn(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS LIMIT 1"));
}

QString TdmParamAppli::AgenceComptable() {
    TdmAdministration admin(dm_, session_);
    QString id;
    // A true result from LireAgenceComptable is turned into an empty code, whatever `id` holds at
    // that point.
    if (admin.LireAgenceComptable(id)) return {};
    return id;
}

// ---- CONSTANTES ----

// The control value of the euro rates: the sum of the rates of the currency-expression table, at
// four decimals. Written once, when the parameters are created; the programs compare it at start.
const QString TdmParamAppli::kSqlCleControleEuro =
    QStringLiteral("(SELECT ROUND(COALESCE(SUM(TAUX), 0), 4) FROM EXPRESSIONS_EURO)");

// The new row gets the fixed key 1 and A_BASCULER at 'N'. The euro control value is computed by
// the database inside this same INSERT, so the rates must already be in EXPRESSIONS_EURO; with an
// empty table it would be 0. The chart's lock starts equal to the reference choice.
void TdmParamAppli::CreerConstantes(const TSaisieGeneral& s) {
    // This local depends on the implantation code and decides SEPA alone, while `s.euro` decides
    // the expression and the maximum per expense nature. With code "T", `s.euro` false and a
    // maximum of 500, the row gets SEPA 'N', no expression and 500. With `s.euro` true the entered
    // maximum is ignored and 1500 is stored.
    const bool euro = s.code != QLatin1String("T");
    try {
        db::Run(conn(),
                QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, "
                               "NOMENCLATURE_VERROUILLEE, CODE_METROPOLE, ANNEE_EXERCICE, EXERCICE, EURO_DATE_1, EURO_DATE_2, "
                               "EURO_DATE_3, EURO_CLE, NB_DECIMALES, seuil_marches, MAX_NATURE_DEPENSE, FORMAT_DATE, SEPA, A_BASCULER) "
                               "VALUES (1, :expression, :reference, :verrou, :code, :annee, 'C', '1999-01-01', '2002-01-01', "
                               "'2002-02-17', ") + kSqlCleControleEuro +
                    QStringLiteral(", :decimales, 999999999, :max, :format, :sepa, 'N')"),
                {{QStringLiteral("expression"), s.euro && !s.expressionId.isEmpty() ? db::Value(s.expressionId) : db::Value()},
                 {QStringLiteral("reference"), s.reference ? QStringLiteral("O") : QStringLiteral("N")},
                 {QStringLiteral("verrou"), s.reference ? QStringLiteral("O") : QStringLiteral("N")},
                 {QStringLiteral("code"), s.code},
                 {QStringLiteral("annee"), s.annee},
                 {QStringLiteral("decimales"), s.decimales},
                 {QStringLiteral("max"), s.euro ? Currency::fromUnits(1500) : s.maxNatureDepense},
                 {QStringLiteral("format"), FormatDateStocke(s.formatDate)},
                 {QStringLiteral("sepa"), euro ? QStringLiteral("O") : QStringLiteral("N")}});
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la création des paramètres application"),
              QStringLiteral("Erreur à la création des paramètres application"), e, QStringLiteral("CreerConstantes"));
    }
}

// The UPDATE has no WHERE clause and relies on CONSTANTES holding a single row. It leaves alone
// the columns set at creation that it does not list: the chart's lock, the euro dates and control
// value, EXERCICE and A_BASCULER. The expression, maximum and SEPA follow the same rules as in
// CreerConstantes, so change both together.
void TdmParamAppli::ModifierConstantes(const TSaisieGeneral& s) {
    const bool euro = s.code != QLatin1String("T");
    try {
        db::Run(conn(),
                QStringLiteral("UPDATE CONSTANTES SET EXPRESSION_EURO_ID = :expression, NOMENCLATURE_REFERENCE = :reference, "
                               "CODE_METROPOLE = :code, ANNEE_EXERCICE = :annee, NB_DECIMALES = :decimales, "
                               "seuil_marches = 999999999, MAX_NATURE_DEPENSE = :max, FORMAT_DATE = :format, SEPA = :sepa"),
                {{QStringLiteral("expression"), s.euro && !s.expressionId.isEmpty() ? db::Value(s.expressionId) : db::Value()},
                 {QStringLiteral("reference"), s.reference ? QStringLiteral("O") : QStringLiteral("N")},
                 {QStringLiteral("code"), s.code},
                 {QStringLiteral("annee"), s.annee},
                 {QStringLiteral("decimales"), s.decimales},
                 {QStringLiteral("max"), s.euro ? Currency::fromUnits(1500) : s.maxNatureDepense},
                 {QStringLiteral("format"), FormatDateStocke(s.formatDate)},
                 {QStringLiteral("sepa"), euro ? QStringLiteral("O") : QStringLiteral("N")}});
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la modification des paramètres application"),
              QStringLiteral("Erreur à la modification des paramètres application"), e, QStringLiteral("ModifierConstantes"));
    }
}

// Both tables keep a label per implantation: the current one takes the label of the code's implantation
// (TOM for "T", metropolitan otherwise), where that label is given. `table` is one of the two names below.
void TdmParamAppli::majLibellesImplantation(const QString& table, const QString& code, const QString& message,
                                            const QString& op) {
    try {
        // The table name is joined into the text because SQL parameters can stand for values but
        // not for identifiers; it must therefore stay one of the fixed names passed below. The
        // WHERE clause repeats the CASE so that a row lacking the chosen label keeps its current
        // one instead of becoming null.
        db::Run(conn(), QStringLiteral("UPDATE ") + table + QStringLiteral(
                            " SET LIBELLE = CASE WHEN :code = 'T' THEN LIBELLE_TOM "
                            "ELSE LIBELLE_METROPOLE END WHERE (CASE WHEN :code = 'T' THEN LIBELLE_TOM ELSE "
                            "LIBELLE_METROPOLE END) IS NOT NULL"),
                {{QStringLiteral("code"), code}});
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la modification des paramètres application"), message, e, op);
    }
}

void TdmParamAppli::MAJModesPaiement(const QString& code) {
    majLibellesImplantation(QStringLiteral("MODES_PAIEMENTS"), code,
                            QStringLiteral("Erreur à l'initialisation des modes de paiement"), QStringLiteral("MAJModesPaiement"));
}

void TdmParamAppli::MAJClassementsReglements(const QString& code) {
    majLibellesImplantation(QStringLiteral("CLASSEMENTS_REGLEMENTS"), code,
                            QStringLiteral("Erreur à l'initialisation des classements"),
                            QStringLiteral("MAJClassementsReglements"));
}

// Takes a French pattern, never the stored form, because FormatDateStocke would turn the latter
// back into French letters.
void TdmParamAppli::ModifierFormatDates(const QString& formatFrancais) {
    try {
        db::Run(conn(), QStringLiteral("update Constantes set format_date = :format_date"),
                {{QStringLiteral("format_date"), FormatDateStocke(formatFrancais)}});
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la modification du format des dates"),
              QStringLiteral("Erreur à la modification du format des dates"), e, QStringLiteral("ModifierFormatDates"));
    }
}

// Stores the amount as given, without the fixed 1500 that the general save applies when `s.euro`
// is set. A later EcrireGeneral in that case replaces whatever was written here.
void TdmParamAppli::ModifierMaxDepense(Currency montant) {
    try {
        db::Run(conn(), QStringLiteral("update Constantes set Max_Nature_Depense = :max_nature_depense "),
                {{QStringLiteral("max_nature_depense"), montant}});
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la modification du maximum nature de dépense"),
              QStringLiteral("Erreur à la modification du maximum nature de dépense"), e, QStringLiteral("ModifierMaxDepense"));
    }
}

// ---- agency ----

void TdmParamAppli::MAJAgenceEtablissements(const QString& agenceId) {
    // An empty code writes NULL, which detaches the establishments keeping general accounts.
    // ModifierAgence uses this as its first step. Other establishments keep their value.
    db::Run(conn(), QStringLiteral("UPDATE ETABLISSEMENTS SET AGENCE_ID = :AGENCEID WHERE UPPER(COMPTA_GENE) = 'O'"),
            {{QStringLiteral("AGENCEID"), agenceId.isEmpty() ? db::Value() : db::Value(agenceId)}});
}

// All letters are dealt out again on each call, in order of establishment code. With agency "03"
// and the others "01", "02" and "05", these get B, C and D. An establishment added between two
// others therefore shifts the letters of those after it.
void TdmParamAppli::lettrer(const QString& agenceId) {
    // Every other establishment keeping general accounts, a null letter included, gets the next
    // letter; there is none after "Z", and then nothing is written.
    std::vector<QString> autres;
    try {
        auto q = db::OpenStatement(conn(), QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE "
                                                          "UPPER(COMPTA_GENE) = 'O' AND ETABLISSEMENT_ID <> :agence "
                                                          "ORDER BY ETABLISSEMENT_ID"),
                                   {{QStringLiteral("agence"), agenceId}});
        for (q->First(); !q->Eof(); q->Next()) autres.push_back(rtrim(q->Fields(0).AsString()));
    } catch (const std::exception& e) {
        dm_.Log('W', kPrefixe + QStringLiteral("erreur lors de la selection des etablissements "),
                QString::fromUtf8(e.what()) + QStringLiteral(" TdmParamAppli.CreerAgence"));
        throw;
    }
    // The count is checked before the first letter is written. 25 others use B to Z exactly; a
    // 26th raises here, and the transaction opened by EcrireAgence drops the agency changes
    // already made by the caller.
    if (autres.size() > static_cast<std::size_t>(kLettres.size()))
        throw EQorError(QStringLiteral("Trop d'établissements tiennent une comptabilité générale : après la lettre \"Z\", "
                                       "aucune lettre d'encaissement ne peut plus être attribuée. Aucune modification "
                                       "n'a été enregistrée."));
    for (std::size_t i = 0; i < autres.size(); ++i) {
        try {
            db::Run(conn(),
                    QStringLiteral("UPDATE ETABLISSEMENTS SET LETTRE_ENCAISSEMENTS=:lettre WHERE etablissement_id=:ETABLISSEMENT_ID"),
                    {{QStringLiteral("lettre"), QString(kLettres.at(static_cast<qsizetype>(i)))},
                     {QStringLiteral("ETABLISSEMENT_ID"), autres[i]}});
        } catch (const std::exception& e) {
            dm_.Log('I', kPrefixe + QStringLiteral("Erreur à la modification d'un établissement "),
                    QString::fromUtf8(e.what()) + QStringLiteral(" (TdmParamAppli.CreerAgence)"));
            throw;
        }
    }
}

// An empty code leaves everything as it is. Otherwise the agency row is inserted before the
// establishments point to it, an order needed wherever the database enforces that reference.
void TdmParamAppli::CreerAgence(const QString& agenceId) {
    if (agenceId.isEmpty()) return;
    try {
        db::Run(conn(), QStringLiteral("INSERT INTO AGENCES (AGENCE_ID) VALUES (:AGENCEID)"), {{QStringLiteral("AGENCEID"), agenceId}});
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la création de l'agence comptable : "),
              QStringLiteral("Erreur à la création de l'agence comptable"), e, QStringLiteral("CreerAgence"));
    }
    try {
        MAJAgenceEtablissements(agenceId);
        // The agency is itself one of the establishments and takes the first letter. lettrer
        // excludes it and starts at B, so the two steps together give no letter twice among those
        // keeping general accounts.
        db::Run(conn(), QStringLiteral("UPDATE ETABLISSEMENTS SET LETTRE_ENCAISSEMENTS='A' WHERE ETABLISSEMENT_ID = :AGENCEID "
                                       "and UPPER(COMPTA_GENE) = 'O'"),
                {{QStringLiteral("AGENCEID"), agenceId}});
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la modification de l'agence comptable des établissements: "),
              QStringLiteral("Erreur à la creation de l'agence comptable des établissements"), e, QStringLiteral("CreerAgence"));
    }
    // Stands outside the try blocks so that its own message, such as the one for too many
    // establishments, reaches the user unchanged.
    lettrer(agenceId);
}

// Works in the order detach, change the agency, reassign the letters, attach again. Between these
// steps no establishment keeping general accounts carries a code that AGENCES lacks, so the order
// matters wherever the database enforces the reference.
void TdmParamAppli::ModifierAgence(const QString& agenceId) {
    try {
        MAJAgenceEtablissements(QString());
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la modification de l'agence comptable des établissements: "),
              QStringLiteral("Erreur à la modification de l'agence comptable des établissements"), e,
              QStringLiteral("ModifierAgence"));
    }
    try {
        // Three cases: an empty code removes the agency; a code replaces the one in the existing
        // row; and if the UPDATE reports 0 rows, there was none to change and one is inserted. The
        // UPDATE has no WHERE clause, so it counts on AGENCES holding one row at most.
        if (agenceId.isEmpty()) {
            db::Run(conn(), QStringLiteral("DELETE FROM AGENCES"));
        } else if (db::Run(conn(), QStringLiteral("UPDATE AGENCES SET AGENCE_ID = :AGENCEID"),
                           {{QStringLiteral("AGENCEID"), agenceId}}) == 0) {
            db::Run(conn(), QStringLiteral("INSERT INTO AGENCES (AGENCE_ID) VALUES (:AGENCEID)"),
                    {{QStringLiteral("AGENCEID"), agenceId}});
        }
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la modification de l'agence comptable : "),
              QStringLiteral("Erreur à la modification de l'agence comptable"), e, QStringLiteral("ModifierAgence"));
    }
    // With no agency left, the establishments stay detached by the first step and keep the letters
    // they had.
    if (agenceId.isEmpty()) return;
    try {
        db::Run(conn(), QStringLiteral("UPDATE ETABLISSEMENTS SET LETTRE_ENCAISSEMENTS='A' WHERE ETABLISSEMENT_ID = :AGENCEID "
                                       "and UPPER(COMPTA_GENE) = 'O'"),
                {{QStringLiteral("AGENCEID"), agenceId}});
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la modification de l'agence comptable des établissements: "),
              QStringLiteral("Erreur à la modification de l'agence comptable des établissements"), e,
              QStringLiteral("ModifierAgence"));
    }
    lettrer(agenceId);
    try {
        MAJAgenceEtablissements(agenceId);
    } catch (const std::exception& e) {
        echec(QStringLiteral("Erreur à la modification de l'agence comptable des établissements: "),
              QStringLiteral("Erreur à la modification de l'agence comptable des établissements"), e,
              QStringLiteral("ModifierAgence"));
    }
}

// ---- transactions ----

class TdmParamAppli::Ecriture {
public:
    // The transaction is opened in the initialiser list, before the check in the body, so the
    // check and the writes that follow share it. If Verifier throws, the members already built are
    // destroyed, the guard among them, and no write has been made yet.
    Ecriture(TdmParamAppli& m, EmpreinteEnregistrement& empreinte) : m_(m), empreinte_(empreinte), transaction_(m.dm_, true) {
        empreinte_.Verifier(m_.conn());
    }
    void Commit() {
        // The order of these three steps matters. The new state is read while the transaction is
        // still open, so it holds exactly what this save wrote. It is adopted only once the commit
        // has succeeded; if the commit throws, the old fingerprint stays and a second attempt is
        // compared with what the base still contains.
        const QByteArray apres = empreinte_.Relire(m_.conn());
        transaction_.Commit();
        empreinte_.Adopter(apres);
    }

private:
    TdmParamAppli& m_;
    EmpreinteEnregistrement& empreinte_;
    TransactionGuard transaction_;
};

// The row and both sets of labels share one transaction, so the stored implantation and the labels
// shown for it cannot part if a later step fails. `nouvelleBase` must match the absence of the
// row, since it alone chooses between INSERT and UPDATE.
void TdmParamAppli::EcrireGeneral(bool nouvelleBase, const TSaisieGeneral& s) {
    Ecriture ecriture(*this, constantes_);
    if (nouvelleBase)
        CreerConstantes(s);
    else
        ModifierConstantes(s);
    MAJModesPaiement(s.code);
    MAJClassementsReglements(s.code);
    ecriture.Commit();
}

// Uses the same fingerprint as the general and date format saves. Each adopts the new state after
// its commit, so these saves can follow one another from one dialog without being refused because
// of their own changes.
void TdmParamAppli::EcrireMaxDepense(Currency montant) {
    Ecriture ecriture(*this, constantes_);
    ModifierMaxDepense(montant);
    ecriture.Commit();
}

void TdmParamAppli::EcrireFormatDates(const QString& formatFrancais) {
    Ecriture ecriture(*this, constantes_);
    ModifierFormatDates(formatFrancais);
    ecriture.Commit();
}

void TdmParamAppli::EcrireAgence(bool nouvelle, const QString& agenceId) {
    // An unknown establishment, or one without general accounts, is refused before any transaction
    // starts. An empty code skips the check because it stands for no agency: CreerAgence then does
    // nothing, while ModifierAgence removes the existing one.
    if (!agenceId.isEmpty() &&
        !db::Exists(conn(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :id AND UPPER(COMPTA_GENE) = 'O'"),
                    {{QStringLiteral("id"), agenceId}}))
        throw EQorError(QStringLiteral("L'agence comptable saisie doit faire partie des établissements installés en "
                                       "comptabilité générale windows."));
    // Compares the agency fingerprint, not that of CONSTANTES, so a parameter changed elsewhere
    // does not block this save, whereas a changed receipt letter does.
    Ecriture ecriture(*this, agence_);
    if (nouvelle)
        CreerAgence(agenceId);
    else
        ModifierAgence(agenceId);
    ecriture.Commit();
}

}  // namespace qor::torvane::parameters
