/*
 * Builds the printable list of an entries set in two stages: the set's rows are first copied from
 * the data module's query into an in-memory table, then a report is laid out over that table and
 * handed to the caller, who owns it. The field names from SERVCODE to GROUPE tie the stages
 * together, since the columns, the group and the sum find their values by them. The data module
 * must already give access to the entries and the transfer header, as both are read here.
 */
#include "ledrin/budget_exchange/entries/entries_reception_report.h"

#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "ledrin/budget_exchange/entries/entry_codes.h"
#include "ledrin/budget_exchange/entries/reception_values.h"
#include "platform/dbf/dbf_query.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::budget_exchange {

using report::Band;
using report::BandKind;

std::unique_ptr<report::Report> CreerEtatEcrituresAReceptionner(TdmRecepEcritures& dm, const TEntetePage& entete) {
    // The rows are read whole before the report exists: a set file that cannot be read raises here.
    auto lignes = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("SERVCODE"), QStringLiteral("NCMPTE"), QStringLiteral("REFECRIT"),
                    QStringLiteral("MONTANT"), QStringLiteral("ORIGINE"), QStringLiteral("GROUPE")});
    {
        auto q = dm.LireEcrituresDuFichier();
        // Starts empty, so a first row with an unknown code gets an empty group as well as an
        // empty label.
        QString groupe;
        for (q->First(); !q->Eof(); q->Next()) {
            const CodeEcriture* code = TrouverCode(Texte(*q, "ECRCOD"));
            // A code outside the table keeps the group of the row before it.
            if (code) groupe = code->groupe;
            // A null amount goes in as a default Currency, so the column holds the same type in
            // each row for the sum and the mask.
            const db::Field& montant = q->FieldByName(QStringLiteral("MONTANT"));
            lignes->addRow({Texte(*q, "SERVCODE"), Texte(*q, "NCMPTE"), Texte(*q, "REFECRIT"),
                            QVariant::fromValue(montant.IsNull() ? Currency() : montant.AsCurrency()),
                            code ? code->libelle : QString(), groupe});
        }
    }

    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des écritures automatiques réceptionnées"));
    r->setDocumentName(QStringLiteral("Ecritures automatiques à réceptionner"));
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    r->setDataSource(std::move(lignes));
    // The columns below fill this width: the last one starts at 139 and is 58 wide, which ends at
    // 197.
    constexpr double largeur = 197;
    const QString masque = MasqueMontantEdition();

    Band& tete = AjouterEntetePage(*r, entete, QStringLiteral("Ecritures automatiques à réceptionner"),
                                   QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    const EnteteTransfert& transfert = dm.Entete();
    // The text sits at the present bottom of the heading, so the band may be enlarged only after
    // it is placed.
    auto& numero = tete.addText(QStringLiteral("Transfert n° %1 du %2").arg(transfert.numero).arg(entete.Date(transfert.date)),
                                QRectF(0, tete.height(), largeur, 5));
    numero.setAlignment(Qt::AlignHCenter);
    tete.setHeight(tete.height() + 6);

    Band& titres = r->addBand(BandKind::ColumnHeader);
    // One table serves both the titles and the detail fields; the footer repeats its positions as
    // plain numbers, which must follow a change made here.
    struct Colonne {
        const char *titre, *champ;
        double x, w;
        bool droite;
    };
    const Colonne colonnes[] = {{"Service", "SERVCODE", 0, 18, false},
                                {"Compte", "NCMPTE", 19, 22, false},
                                {"Référence", "REFECRIT", 42, 62, false},
                                {"Montant", "MONTANT", 105, 32, true},
                                {"Origine", "ORIGINE", 139, 58, false}};
    for (const Colonne& c : colonnes) {
        auto& t = titres.addText(QString::fromUtf8(c.titre), QRectF(c.x, 0, c.w, 5));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    titres.setHeight(6);

    // The sum resets by group name, so this name and the one given to addGroup must stay the same.
    r->addSum(QStringLiteral("totalGroupe"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("groupe"));
    report::Group& g = r->addGroup(QStringLiteral("groupe"), QStringLiteral("GROUPE"));
    g.header().setVisible(false);

    Band& ligne = r->addBand(BandKind::Detail);
    for (const Colonne& c : colonnes) {
        // Each field lies 1 inside its title's frame on both sides: MONTANT, framed from 105 to
        // 137, prints from 106 to 136.
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(c.x + 1, 0, c.w - 2, 4.5),
                                 QLatin1String(c.champ) == QLatin1String("MONTANT") ? masque : QString());
        if (c.droite) f.setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    ligne.setHeight(5);

    Band& pied = g.footer();
    pied.setHeight(7);
    pied.addLine(QLineF(105, 0.5, 137, 0.5));
    pied.addComputed([](const report::RenderContext& ctx) { return report::ComputedValue(QStringLiteral("Total ") + ctx.text(QStringLiteral("GROUPE"))); },
                     QRectF(42, 1, 62, 4.5))
        .setBold(true);
    // Same box and mask as the amounts above, 106 to 136, so the total lines up with them on the
    // right.
    auto& total = pied.addVariable(QStringLiteral("totalGroupe"), report::VariableView::Current, QRectF(106, 1, 30, 4.5), masque);
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    total.setBold(true);
    return r;
}

}  // namespace qor::ledrin::budget_exchange
