/*
 * Turns the expense lines of a slip into printable rows and wraps them in a report.
 * CreerBordereauDAO chooses the wording by origin, has LignesBordereau build the rows with their
 * subtotals, and passes both to CreerListeLignes with the fixed column layout. The expenses must
 * arrive sorted by service and then by account, because a subtotal is written whenever either
 * value changes.
 */
#include "pilvo/expenses/dao/dao_slip_report.h"

#include "platform/text/formats.h"

namespace qor::pilvo::dao {

using T = QString;

namespace {

// Title, left edge and width: each column starts where the one before ends, from 0 to 281. The
// order is also that of the cells in LignesBordereau, which fills the columns by position.
const std::vector<TColonneListe>& colonnes() {
    static const std::vector<TColonneListe> c{{T("Service"), 0, 22},  {T("Domaine"), 22, 28},  {T("Activité"), 50, 28},
                                              {T("Date"), 78, 22},    {T("Compte"), 100, 24},  {T("Nature"), 124, 117},
                                              {T("Montant"), 241, 40, Qt::AlignRight}};
    return c;
}

}  // namespace

std::vector<TLigneListe> LignesBordereau(const std::vector<TDepenseDAO>& d, const TBordereauImprime& b, const QString& masque,
                                         const TEntetePage& entete) {
    std::vector<TLigneListe> out;
    const auto montant = [&](Currency c) { return formatMask(c, masque); };
    // A subtotal's label and code in the wide nature column.
    const auto total = [&](const QString& libelle, const QString& code, Currency somme) {
        TLigneListe l;
        l.cellules.assign(7, QString());
        l.cellules[5] = libelle + QLatin1Char(' ') + code;
        l.cellules[6] = montant(somme);
        l.gras = true;
        l.filet = true;
        out.push_back(std::move(l));
    };
    Currency general;
    size_t i = 0;
    // Each level sums the level below. With account 6061 at 10 and 5 and account 6068 at 20 in one
    // service, the subtotals are 15 and 20, then 35 for the service. An empty list skips the loop
    // and still gets its general total and signatures.
    while (i < d.size()) {
        const QString service = d[i].codeService;
        Currency sommeService;
        while (i < d.size() && d[i].codeService == service) {
            const QString compte = d[i].compte;
            Currency sommeCompte;
            // The service is tested again so that an account used by two neighbouring services
            // does not run across the boundary.
            while (i < d.size() && d[i].codeService == service && d[i].compte == compte) {
                const TDepenseDAO& x = d[i];
                out.push_back({{x.codeService, x.codeDomaine, x.codeActivite, entete.Date(x.dateSaisie), x.compte, x.nature,
                                montant(x.montant)}});
                sommeCompte += x.montant;
                ++i;
            }
            total(T("Sous-Total compte"), compte, sommeCompte);
            sommeService += sommeCompte;
        }
        total(T("Sous-Total Service"), service, sommeService);
        general += sommeService;
    }
    TLigneListe t;
    t.cellules = {{}, {}, {}, {}, {}, T("Total général"), montant(general)};
    t.gras = t.filet = true;
    out.push_back(std::move(t));
    out.push_back({{}});
    out.push_back({{T("ARRETE LE PRESENT ETAT A LA SOMME FIGURANT EN COLONNE MONTANT")}});
    out.push_back({{}});
    out.push_back({{T("L'AGENT COMPTABLE :"), {}, {}, {}, {}, T("L'ORDONNATEUR :")}, true});
    out.push_back({{b.comptable, {}, {}, {}, {}, b.ordonnateur}});
    return out;
}

std::unique_ptr<report::Report> CreerBordereauDAO(const std::vector<TDepenseDAO>& depenses, const TBordereauImprime& b,
                                                  const TEntetePage& entete) {
    // Any origin other than RG gets the petty expense wording.
    const bool menues = b.origine != QLatin1String("RG");
    TListeImprimee l;
    l.titre = menues ? T("BORDEREAU PERIODIQUE DES MENUES DEPENSES  ") : T("BORDEREAU PERIODIQUE DES DEPENSES REGISSEUR ");
    // The two names are filled in by one call, so a place marker inside the first name is not
    // replaced by the second.
    l.sousTitre = T("BORDEREAU N°: %1     ORDONNATEUR : %2     COMPTABLE ASSIGNATAIRE : %3")
                      .arg(b.numero)
                      .arg(b.ordonnateur, b.comptable);
    l.apercu = menues ? T("Aperçu avant impression du bordereau des menues dépenses")
                      : T("Aperçu avant impression du bordereau des dépenses régisseur");
    l.document = menues ? T("Bordereau menues depenses") : T("Depenses regisseur");
    l.paysage = true;
    l.exercice = T("EXERCICE : ");
    // Every line first: a failure leaves nothing printed.
    const std::vector<TLigneListe> lignes = LignesBordereau(depenses, b, entete.masqueMontant, entete);
    return CreerListeLignes(l, colonnes(), lignes, entete);
}

}  // namespace qor::pilvo::dao
