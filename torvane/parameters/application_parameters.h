#pragma once
// The application parameters: the one CONSTANTES row every program reads at start (implantation,
// currency, decimals, year, reference charts, date format, maximum per expense nature, SEPA), the
// labels of the payment modes and settlement classifications for the implantation, and the
// accounting agency with the receipt letters of the establishments that keep general accounts.
// TdmParamAppli writes each group in one transaction of its own (EcrireGeneral, EcrireAgence...).
#include <QString>
#include <functional>
#include <vector>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor::torvane::parameters {

// "jj/mm/aa" <-> "dd/mm/yy": a pattern holding "y" is turned into French letters, otherwise one
// holding "a" into the run-time letters (letter case ignored, every occurrence).
QString ConvertirFormatDate(const QString& format);
// The pattern stored in CONSTANTES.FORMAT_DATE for a French pattern ("jj/mm/aa" -> "dd/MM/yy").
QString FormatDateStocke(const QString& francais);
// The nine patterns the dialog offers.
const QStringList& FormatsDates();

struct TParametres {
    bool existe = false;
    QString expressionId;  // empty for none
    bool reference = false;
    QString codeMetropole;
    int annee = 0;
    int decimales = 0;
    Currency maxNatureDepense;
    QString formatDate;
    QString sepa;
};

struct TExpression {
    QString id, libelle;
    int decimales = 0;
};

struct TAgenceLigne {
    QString code, patronyme;
};

// What the General tab writes.
struct TSaisieGeneral {
    QString code;  // "M", "D" or "T"
    bool euro = false;
    QString expressionId;
    QString formatDate;  // French pattern, "jj/mm/aa"
    Currency maxNatureDepense;
    int annee = 2018;
    bool reference = true;
    int decimales = 2;
};

class TdmParamAppli {
public:
    TdmParamAppli(TdmMain& dm, const SessionContext& session);

    static constexpr int kAnneeProgramme = 2018;
    static inline const QString kExpressionNationale = QStringLiteral("FRF");
    // The control value of the euro rates written into a new base (a sub-query over EXPRESSIONS_EURO).
    static const QString kSqlCleControleEuro;

    TParametres LireParam();
    // The parameters as the dialog opens on them: LireParam, and what each group's save compares
    // (the CONSTANTES row; the agency with the agency and letters of the establishments keeping
    // general accounts). A save then refuses (EEnregistrementModifie, 229, nothing written) when what
    // it writes changed on another workstation since, and compares the next one with what it wrote.
    TParametres ChargerParam();
    std::vector<TExpression> LireExpressions();
    std::vector<TAgenceLigne> RemplirComboAgenceID();
    bool VerifCreances();
    bool VerifHabilitations();
    bool TablesReferenceChargees();
    bool ExisteEtablissements();
    // The agency's code; empty when none.
    QString AgenceComptable();

    // ---- writes inside the caller's transaction ----
    void CreerConstantes(const TSaisieGeneral& s);
    void ModifierConstantes(const TSaisieGeneral& s);
    void MAJModesPaiement(const QString& code);
    void MAJClassementsReglements(const QString& code);
    void ModifierFormatDates(const QString& formatFrancais);
    void ModifierMaxDepense(Currency montant);
    void MAJAgenceEtablissements(const QString& agenceId);
    void CreerAgence(const QString& agenceId);
    void ModifierAgence(const QString& agenceId);

    // ---- each group in its own transaction (rolled back on every failure, which is raised) ----
    void EcrireGeneral(bool nouvelleBase, const TSaisieGeneral& s);
    void EcrireMaxDepense(Currency montant);
    void EcrireFormatDates(const QString& formatFrancais);
    // nouvelle: no agency at opening (CreerAgence), else ModifierAgence.
    void EcrireAgence(bool nouvelle, const QString& agenceId);

    TdmMain& Main() { return dm_; }

private:
    TdmMain& dm_;
    SessionContext session_;
    EmpreinteEnregistrement constantes_, agence_;
    // Inside a group's transaction: the check before its writes, and after them what the dialog
    // holds once the commit succeeds.
    class Ecriture;
    db::Connection& conn() { return dm_.MyConnection(); }
    [[noreturn]] void echec(const QString& logText, const QString& message, const std::exception& e, const QString& op);
    void majLibellesImplantation(const QString& table, const QString& code, const QString& message, const QString& op);
    void lettrer(const QString& agenceId);
};

}  // namespace qor::torvane::parameters
