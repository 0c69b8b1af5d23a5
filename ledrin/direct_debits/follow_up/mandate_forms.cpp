/*
 * Finds who may have a blank SEPA mandate printed, reads the creditor to print on it and lays the
 * form out. The choice of an establishment comes first; its code then leads to the creditor,
 * through the main budget when it is an annex, and the resulting plain structure feeds the form.
 * The database is read only by the class: the layout works from the structure alone, so it can be
 * built without a connection. Missing data travels as empty text and leaves blanks on the form.
 */
#include "ledrin/direct_debits/follow_up/mandate_forms.h"

#include <algorithm>

#include "framework/main_data_module.h"
#include "framework/user.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::follow_up {

using report::Band;
using report::BandKind;

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
// A null column and a blank one both become an empty string, so callers need only test isEmpty().
QString texte(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}
}  // namespace

// dm is kept by reference and must outlive this object; the session context is copied.
TdmEditionPrepaPrelevement::TdmEditionPrepaPrelevement(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// The two halves of the UNION complete each other. A main budget supporting an annex with TYPE_SRH
// and COMPTA_GENE at 'O' is dropped from the first half, and that annex appears in the second with
// the creditor identifier of its support's account. Changing the annex condition in one half only
// would list both or neither.
std::vector<EtablissementMandat> TdmEditionPrepaPrelevement::Etablissements() {
    // Without a user, :u is -1 and the test ":u < 0" lifts the access filter in both halves. For
    // an annex, access is checked on the annex itself, not on its main budget.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral(
            "SELECT E.ETABLISSEMENT_ID, E.PATRONYME FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS CD ON CD.COMPTE_DEPOT_ID = "
            "E.COMPTE_DEPOT_ID AND CD.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID WHERE E.COMPTA_GENE = 'O' AND COALESCE(CD.ICS, '') <> '' "
            "AND NOT EXISTS (SELECT 1 FROM SACD_SUPPORTS S JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = S.SACD_ID AND A.TYPE_SRH = "
            "'O' AND A.COMPTA_GENE = 'O' WHERE S.SUPPORT_ID = E.ETABLISSEMENT_ID) AND (:u < 0 OR EXISTS (SELECT 1 FROM ACCEDE AC WHERE "
            "AC.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND AC.UTILISATEUR_ID = :u)) "
            "UNION SELECT A.ETABLISSEMENT_ID, A.PATRONYME FROM ETABLISSEMENTS A JOIN SACD_SUPPORTS S ON S.SACD_ID = A.ETABLISSEMENT_ID "
            "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = S.SUPPORT_ID JOIN COMPTES_DEPOTS CD ON CD.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID "
            "WHERE A.TYPE_SRH = 'O' AND A.COMPTA_GENE = 'O' AND COALESCE(CD.ICS, '') <> '' AND (:u < 0 OR EXISTS (SELECT 1 FROM "
            "ACCEDE AC WHERE AC.ETABLISSEMENT_ID = A.ETABLISSEMENT_ID AND AC.UTILISATEUR_ID = :u)) ORDER BY 1"),
        {{QStringLiteral("u"), ctx_.user ? ctx_.user->UtilisateurId() : -1}});
    std::vector<EtablissementMandat> r;
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed()});
    return r;
}

// Looks only at SACD_SUPPORTS, without the type and accounting conditions of the list above: any
// establishment recorded there as SACD_ID gets its support.
QString TdmEditionPrepaPrelevement::BudgetPrincipalSiAnnexe(const QString& etablissement) {
    try {
        return db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT SUPPORT_ID FROM SACD_SUPPORTS WHERE SACD_ID = :e"),
                                {{QStringLiteral("e"), etablissement}})
            .trimmed();
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDR : Erreur à la vérification du type de budget") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmEditionPrepaPrelevement.BudgetPrincipalSiAnnexe"));
        // Rethrown because an empty result means "not an annex": swallowing the error would print
        // the annex's own details as creditor.
        throw;
    }
}

// Name, address and ICS come from the same row, so they always belong to the same establishment.
// The join needs a deposit account; without one the structure comes back empty rather than as an
// error, so the caller must check it if that matters.
Creancier TdmEditionPrepaPrelevement::OuvrirCreancier(const QString& etablissement) {
    const QString principal = BudgetPrincipalSiAnnexe(etablissement);
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT CD.TITULAIRE, E.ADRESSE1, E.ADRESSE2, E.CODE_POSTAL, E.VILLE, CD.ICS FROM "
                                              "ETABLISSEMENTS E JOIN COMPTES_DEPOTS CD ON CD.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID "
                                              "WHERE E.ETABLISSEMENT_ID = :e"),
                               {{QStringLiteral("e"), principal.isEmpty() ? etablissement : principal}});
    Creancier c;
    if (q->IsEmpty()) return c;
    c.titulaire = texte(*q, "TITULAIRE");
    c.adresse1 = texte(*q, "ADRESSE1");
    c.adresse2 = texte(*q, "ADRESSE2");
    c.codePostal = texte(*q, "CODE_POSTAL");
    c.ville = texte(*q, "VILLE");
    c.ics = texte(*q, "ICS");
    return c;
}

QString IcsEnGroupes(const QString& ics) {
    // Cuts at fixed positions 0, 2, 4 and 7, with lengths 2, 2, 3 and 6, which suits a
    // 13-character identifier. mid() past the end gives an empty string, so an empty ICS prints as
    // three spaces.
    return ics.mid(0, 2) + QLatin1Char(' ') + ics.mid(2, 2) + QLatin1Char(' ') + ics.mid(4, 3) + QLatin1Char(' ') + ics.mid(7, 6);
}

std::unique_ptr<report::Report> CreerMandatSEPA(const Creancier& c, int exemplaires) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression Mandat de prélèvement"));
    r->setDocumentName(QStringLiteral("Mandat de prelevement SEPA"));
    // The copies asked are in the document itself, a form a page: printed or saved, they all go.
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("EXEMPLAIRE")});
    // Zero or a negative number still gives one form. Each row needs its own value: the group
    // starts a new page when EXEMPLAIRE changes, so equal values would not separate the copies.
    for (int i = 0; i < std::max(1, exemplaires); ++i) source->addRow({QString::number(i)});
    r->setDataSource(std::move(source));
    r->addGroup(QStringLiteral("exemplaire"), QStringLiteral("EXEMPLAIRE")).setNewPage(true);
    // b is the band being filled and y the next free position in it. Both lambdas capture them by
    // reference, since a paragraph closes the band and moves b to a new one.
    Band* b = &r->addBand(BandKind::Detail);
    double y = 0;
    // Each line takes its height plus 1. The title of height 7 leaves y at 8, and the three lines
    // after it bring it to 14, 20 and 26, the height given to the first band.
    auto ligne = [&](const QString& t, double h = 5, bool gras = false) {
        auto& item = b->addText(t, QRectF(0, y, 190, h));
        item.setWordWrap(true);
        item.setBold(gras);
        y += h + 1;
    };
    // A paragraph has a band of its own that grows with its lines (a creditor's long name adds one),
    // the lines after it following in the next band.
    auto paragraphe = [&](const QString& t) {
        // The height is known only once the band is full, so it is set here, before b moves on.
        b->setHeight(y);
        Band& p = r->addBand(BandKind::Detail);
        p.addMemo(t, QRectF(0, 0, 190, 5));
        p.setHeight(6);
        b = &r->addBand(BandKind::Detail);
        y = 1;
    };
    ligne(QStringLiteral("MANDAT DE PRELEVEMENT SEPA"), 7, true);
    ligne(L("Référence unique du mandat :"));
    ligne(QStringLiteral("IDENTIFIANT CREANCIER SEPA"), 5, true);
    ligne(IcsEnGroupes(c.ics));
    paragraphe(L("En signant ce formulaire de mandat, vous autorisez ") + c.titulaire +
                   L(" à envoyer des instructions à votre banque pour débiter votre compte, et votre banque à débiter votre compte "
                     "conformément aux instructions de ") +
                   c.titulaire + QLatin1Char('.'));
    // Follows another paragraph directly, so the band between them holds no text and is simply a
    // gap of height 1.
    paragraphe(L("Vous bénéficiez du droit d'être remboursé par votre banque selon les conditions décrites dans la convention que "
                 "vous avez passée avec elle. Une demande de remboursement doit être présentée :"));
    ligne(L("- dans les 8 semaines suivant la date de débit de votre compte pour un prélèvement autorisé."));
    ligne(QStringLiteral("DESIGNATION DU TITULAIRE DU COMPTE A DEBITER"), 5, true);
    for (const char* l : {"Nom :", "Adresse :", "Code postal :", "Ville :", "Pays :"}) ligne(L(l));
    ligne(QStringLiteral("DESIGNATION DU CREANCIER"), 5, true);
    ligne(QStringLiteral("Nom : ") + c.titulaire);
    // The separating space is added only with a second address line, so none trails when it is
    // empty.
    ligne(QStringLiteral("Adresse : ") + c.adresse1 + (c.adresse2.isEmpty() ? QString() : QStringLiteral(" ") + c.adresse2));
    ligne(QStringLiteral("Code postal : ") + c.codePostal);
    ligne(QStringLiteral("Ville : ") + c.ville);
    ligne(QStringLiteral("Pays : FRANCE"));
    ligne(QStringLiteral("DESIGNATION DU COMPTE A DEBITER"), 5, true);
    ligne(QStringLiteral("IDENTIFICATION INTERNATIONALE (IBAN)"));
    ligne(QStringLiteral("IDENTIFICATION INTERNATIONALE DE LA BANQUE (BIC)"));
    // Goes through paragraphe although it is a heading: it may wrap, and ligne reserves a fixed
    // height that the next line would overlap.
    paragraphe(QStringLiteral("DESIGNATION DU TIERS DEBITEUR POUR LE COMPTE DUQUEL LE PAIEMENT EST EFFECTUE (SI DIFFERENT DU DEBITEUR "
                              "LUI-MEME ET LE CAS ECHEANT) :"));
    ligne(L("Nom du tiers débiteur :"));
    ligne(QStringLiteral("Type de paiement :    Paiement récurrent/répétitif    Paiement ponctuel"));
    ligne(L("Signé à :                         Le (JJ/MM/AAAA) :                         Signature :"));
    paragraphe(L("En signant ce mandat, j'autorise ma banque à effectuer sur mon compte bancaire, si sa situation le permet, les "
                 "prélèvements ordonnés par ") +
                   c.titulaire +
                   L(". En cas de litige sur un prélèvement, je pourrai en faire suspendre l'exécution par simple demande à ma "
                     "banque. Je règlerai le différend directement avec ") +
                   c.titulaire + QLatin1Char('.'));
    ligne(L("Type de contrat : Créance Demi-Pension/Internat/Autres."));
    ligne(L("NOM ET PRENOM DE L'ELEVE :"));
    ligne(QStringLiteral("Rappel :"), 5, true);
    ligne(QStringLiteral("JOINDRE UN RELEVE D'IDENTITE BANCAIRE de votre compte courant (au format IBAN BIC)"));
    paragraphe(L("Les informations contenues dans le présent mandat, qui doit être complété, sont destinées à n'être utilisées "
                 "par le créancier que pour la gestion de sa relation avec son client. Elles pourront donner lieu à l'exercice, "
                 "par ce dernier, de ses droits d'opposition, d'accès et de rectification tels que prévus aux articles 38 et "
                 "suivants de la loi n° 78-17 du 6 janvier 1978 relative à l'informatique, aux fichiers et aux libertés."));
    // Closes the last band, which no later paragraph will do. As the text ends on a paragraph, y
    // is 1 here.
    b->setHeight(y);
    return r;
}

}  // namespace qor::ledrin::direct_debits::follow_up
