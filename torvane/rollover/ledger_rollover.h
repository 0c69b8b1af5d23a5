#pragma once
// The general-accounting side of the change of year: the connection rule that binds each of its
// queries to the previous or the new base by name, the rows the wizard's grids show and edit, the
// copy driver as a table of its steps, and the cheque remittance types.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "torvane/rollover/pending_receivables.h"
#include "torvane/rollover/pending_reports.h"
#include "torvane/rollover/rollover_checks.h"

namespace qor::torvane::rollover {

class TdmAssistBasculement;

// An establishment of the opening balances and the number of the last entry put in its draft.
struct TEcriture {
    QString etablissement;
    int brouillard = 0;
};

// A subdivided link account of the receivables and the user's answer.
struct TCptesSubdivises {
    QString Etablissement, CompteExEnCours, CompteExAnt;
    std::int64_t CompteExEnCoursId = 0, CompteExAntId = 0;
    QString Reconduire = QStringLiteral("Non");
};

class TdmAssistBasculementLedrin;

// The new root followed by the number without as many first characters as the old root has.
QString RemplacerRacine(const QString& numero, const QString& ancienneRacine, const QString& nouvelleRacine);

// One step of the copy driver: when it runs and what it does.
struct EtapeComptaGenerale {
    enum Quand { Toujours, SiNomenclatureReference, SiPrelevements, SiAssistantInitialise };
    QString nom;
    Quand quand;
    // Empty: the step carries nothing yet (its tables are not part of this base's schema).
    std::function<void(TdmAssistBasculementLedrin&)> faire;
};

class TdmAssistBasculementLedrin {
public:
    explicit TdmAssistBasculementLedrin(TdmAssistBasculement& annee);

    // The connection rule: a query whose name holds "OLD" (any case), and "qrSource", read the
    // previous base; every other query the new one.
    static bool SurAncienneBase(const QString& nomRequete);
    db::Connection& ConnexionPour(const QString& nomRequete);

    std::int64_t MaxIdCopie = 0;
    bool NomenclatureReference = false;
    bool PrelevementsExistent = false;
    bool AssistantInitialise = false;

    // The previous year's CONSTANTES.NOMENCLATURE_REFERENCE, trimmed and in capitals, is "O".
    bool NomenclatureRef();
    bool ExistePrelevements();
    // The steps in their fixed order, and the driver that runs those whose condition holds.
    static const std::vector<EtapeComptaGenerale>& Etapes();
    // The names of the steps run, in order.
    QStringList MAJComptabiliteGenerale();
    // Test seam: after each step the driver ran, with its name.
    std::function<void(const QString& etape)> ApresEtape;
    // The previous base's receivables before 2015 get their pupil's establishment, once (its version
    // row goes with the previous base's transaction).
    void maj_creances();
    // The general-accounting checks (none when the previous base keeps the budget accounts only),
    // over the wizard's cash-office grids: true when one found something. RG14 and RG15 are made when
    // the wizard chooses its pages and count in the non-blocking answer as last made.
    bool ControlesBloquants(int typeBase, const std::vector<THabilVavuv>& habilA, const std::vector<THabilVavuv>& habilB,
                            const std::vector<THabilVavuv>& habilC);
    bool ControlesNonBloquants(const std::vector<THabilVavuv>& habilD);
    bool ControleRG14();
    bool ControleRG15();
    const ResultatsControles& Resultats() const;

    void MAJBordereauxCheques();
    // The payees of the accounting officer and the standing one, their recipients, the bank agencies
    // and towns.
    void MAJBenefPaiements();
    void MAJDestPaiements();
    void MAJAgencesBancaires();
    void MAJVillesBancaires();
    // The dunning letters but the suite's own, and the year's three school terms.
    void MAJLettresRelances();
    void MAJTrimestres();

    // ---- the chart of accounts ----
    // The new-year account of that establishment and number; false (both 0) when there is none.
    bool CompteCGNouvBase(const QString& etablissement, const QString& numero, std::int64_t& compteRefId,
                          std::int64_t& compteId);
    // The new-year counterpart of a previous-year account (same establishment, same number); -1 when
    // there is none.
    std::int64_t CompteNouvBaseId(std::int64_t compteAncien);
    // Every general-accounting establishment's accounts from the new plan and its previous accounts
    // (an annex keeps 581 only of its cash accounts), then their link accounts.
    void MAJPlanComptable();
    void MAJComptesCG();
    void MAJCompteAffectation();
    // The accounts each establishment moves (its own, its support's, its agency's); a second run adds
    // nothing.
    void InitComptesMouvementes();

    // The opening balances: per establishment, its 185 then its 5 accounts' debit then credit balances
    // as entries balanced on its 890, numbered in its draft from 1. An establishment that has lines
    // to balance and no 890 stops the change (EQorError naming it).
    void MAJBilanEntree();

    // ---- the agency, keepers, deposit accounts, financial elements ----
    // The previous base's predefined keepers get the bank details the new base delivers for them,
    // once (version "15.D", gone with the previous base's transaction).
    void maj_teneurs();
    // The agency's row, then every new establishment's agency.
    void MAJAgences();
    void MAJEtabAgence();
    // The keepers merged (one per label, code and IBAN, a predefined one first; the previous base's
    // deposit accounts of the others point to it), the deposit accounts in use or shared, and each
    // establishment's own.
    void MAJTeneurs();
    void MAJComptesDepots();
    void MAJEtabComptesDepots();
    // The financial elements of 2013 onwards.
    void MAJElementsFinanciers();
    // The SACD supports and establishments without vouchers on the counterparts of their accounts,
    // the twin establishments' accounts, and each establishment's SACD account.
    void MAJEtabCpteSacd();

    // ---- direct debits and online payments ----
    // The year this build serves: the direct debits keep the schedules from 31 October two years
    // before it.
    int AnneeProgramme = 2018;
    // The direct-debit establishments' settings, categories, tariffs, recent schedules, the debtors
    // still concerned with their mandates and pupils, their debits and rejects; parents first, so
    // that nothing refers to a row the new base does not hold.
    void MAJPrelevement();
    // The online-payment establishments, accounts and last receipt numbers, and the trial's list.
    void MAJTelepaiement();
    // The new account of that establishment and number, -1 when none.
    std::int64_t CompteIdParNumero(const QString& numero, const QString& etablissement);

    // ---- cash-office authorisations ----
    // The highest cash-office number carried, for `InitNumeroVavuv`.
    std::int64_t NumeroVavuvMax = 0;
    // The receipt natures the wizard's page marked "A supprimer" (rows whose answer begins with "O").
    std::vector<THabilVavuv> ListeNaturesRecettes;
    // The authorisations not closed, their holders, parts, natures, means of payment and documents,
    // each account on its counterpart allowed for that use; an authorisation left without the
    // natures its type needs goes with everything hanging on it.
    void MAJRegies();
    // Seeds the new base's cash-office numbers above the highest carried (nothing when none).
    void InitNumeroVavuv();
    // The previous account's new counterpart (in: previous id, out: new id or 0).
    bool CompteExiste(std::int64_t& compte);
    bool IsCompteAutoriseVavuv(std::int64_t compteNouveau, const QString& autorisation);
    bool IsAncBaseCompteFonction(std::int64_t compteAncien, const QString& fonction);
    bool IsNouvBaseCompteFonction(std::int64_t compteNouveau, const QString& fonction);
    // The parts of MAJRegies, in the order it runs them (natures with their part).
    void MAJNaturesDepenses(std::int64_t habilitation);
    void MAJNaturesRecettes(std::int64_t habilitation);
    void MAJMoyensReglements();
    void SupprimerHabilRegies();
    void MAJEditionDocVavuv();
    // Whether the authorisation has fewer natures of its type in the new base than in the previous.
    bool NaturesNonReconduites(std::int64_t habilitation, const QString& type);

    // ---- the receivables ----
    // The subdivided receivable accounts and the user's answers (the wizard's grid).
    std::vector<TCptesSubdivises> ListeSubdivisions;
    // Re-creates the establishment's subdivisions of the current reference number under the former
    // one's root, when that root exists in the new year.
    void SubdivCompteExAnt(const QString& etablissement, const QString& courant, const QString& ancien);
    // The receivables still to collect with their current versions (on the counterpart of their
    // account allowed to carry receivables, else pending), their external revenues and their
    // litigation editions.
    void MAJCreances(const std::vector<TCptesSubdivises>& subdivisions);

    // ---- the wizard's lists ----
    // The closed authorisations with whether their closing was validated ("Oui"/"Non").
    bool HabilRegiesA(std::vector<THabilVavuv>& liste);
    // The authorisations not closed and validated whose cash office runs on another base, all "Non"
    // until the user says their end of period is done.
    bool HabilRegiesB(std::vector<THabilVavuv>& liste);
    // The closed and validated authorisations: "Non" (to answer: the cash office runs elsewhere) first,
    // then those whose cash office is here ("O" or "N" from its own closing).
    bool HabilRegiesC(std::vector<THabilVavuv>& liste);
    // The receipt natures whose class-4 account, not subdivided and not for the agency's receivables,
    // cannot stay a receipt nature once the new year subdivides it (appended, "Non").
    bool HabilRegiesD(std::vector<THabilVavuv>& liste);
    // The subdivided link accounts of receivables whose reference continues a former one.
    bool CreancesCptSubdivise(std::vector<TCptesSubdivises>& liste);
    bool AMemeImplantation(const QString& etablissement, std::int64_t numero);

    // The pending-payment reports over the previous base (their rows stay open with the module):
    // the agency's header, the previous year, `date` as the print date.
    report::Report& EditionPaiements(PaiementsEnAttente genre, const QDate& date);

    // The receivables still owed (`CreancesNonSoldees`) and those the change leaves out as settled;
    // once per run, before `CreancesEnAttente`.
    QStringList CreancesNonSoldees, CreancesSoldees;
    bool existeCreanceNonSoldee();
    // The previous year received external revenues or memoirs for a general-accounts establishment:
    // the receivables they give must be generated before the change.
    bool ExisteRecettesExterieures();
    // The link accounts of pending receivables without a counterpart in the new chart. True when
    // some were found; with a free nomenclature, true when any receivable is still owed.
    ComptesSansCorrespondance ComptesSansCorresp;
    bool CreancesEnAttente();
    // The list of the receivables on those accounts, in its two sections, dated `date`, headed with
    // the agency and the new year.
    report::Report& EditionCreancesEnAttente(const QDate& date);

    // The agency's header on the previous base, its year, dated `date`.
    static TEntetePage EnteteAgence(db::Connection& ancienne, const QDate& date);

private:

    TdmAssistBasculement& annee_;
    std::unique_ptr<db::Query> qrEditPaiementsOld_;
    std::unique_ptr<report::Report> ppRptPaiements_;
    std::unique_ptr<db::Query> qrCreancesEnAttenteREOld_, qrCreancesEnAttenteAutresOld_;
    std::unique_ptr<report::Report> ppRptCreancesEnAttente_;
    bool creancesListees_ = false;
};

}  // namespace qor::torvane::rollover
