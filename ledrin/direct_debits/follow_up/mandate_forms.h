#pragma once
// The blank SEPA mandate forms of an establishment (TdmEditionPrepaPrelevement): the establishments
// the user may access whose own deposit account has a creditor identifier (a catering annex through
// its main budget's), the creditor printed on the form (the main budget's for an annex), and the
// form itself, the ICS in its four groups. It writes nothing. No widgets.
#include <QString>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "platform/report/report.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::follow_up {

struct EtablissementMandat {
    QString code, patronyme;
};

struct Creancier {
    QString titulaire, adresse1, adresse2, codePostal, ville, ics;
};

class TdmEditionPrepaPrelevement {
  public:
    TdmEditionPrepaPrelevement(TdmMain& dm, const SessionContext& ctx);
    std::vector<EtablissementMandat> Etablissements();
    // The main budget of an annex, empty when the establishment is none.
    QString BudgetPrincipalSiAnnexe(const QString& etablissement);
    Creancier OuvrirCreancier(const QString& etablissement);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
};

// "FR12ZZZ123456" as "FR 12 ZZZ 123456".
QString IcsEnGroupes(const QString& ics);
// The blank form, `exemplaires` copies of it, one a page.
std::unique_ptr<report::Report> CreerMandatSEPA(const Creancier& c, int exemplaires = 1);

}  // namespace qor::ledrin::direct_debits::follow_up
