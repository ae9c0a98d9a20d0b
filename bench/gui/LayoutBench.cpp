// Laying out 2000 cells, beside GTK doing the same work in the same run:
// - nested: a column of 20 rows, each of 10 columns of 10 leaves, a third of the
//   leaves flexible; GtkBox trees of the same shape with hexpand/vexpand leaves;
// - table: 40 rows of 50 cells, every fifth column flexible; a GtkGrid of the same.
// Each benchmark has two steps: a window resize (the root's width alternates, so
// every flexible share is computed again) and a full re-measure (every leaf changes
// its natural width, so the whole tree is measured and placed again).
// GTK needs a display: run under xvfb-run. Without one, the GTK rows are skipped.

#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/TableLayoutCell.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

using namespace Orvel::Layout;

// Both shapes must come to the same number of leaves for their figures to compare: 20 x 10 x 10 =
// 2000 and 40 x 50 = 2000.
constexpr int kRows = 20;
constexpr int kColumns = 10;
constexpr int kLeaves = 10;
constexpr int kTableRows = 40;
constexpr int kTableColumns = 50;

// A group cell without children or padding. Automatic sizing is turned off because there is no
// content to take a size from; the width and height passed in are what count.
class CLeaf : public CGroupLayoutCell
{
public:
    CLeaf(int width, int height) : CGroupLayoutCell(width, height, 0, 0, 0, ELayoutType::Vertical)
    {
        SetAutoWidth(false);
        SetAutoHeight(false);
    }
};

CLayoutOptions Flex(double flex)
{
    CLayoutOptions options;
    options.SetFlex(flex);
    return options;
}

// A tree built with auto layout off, laid out explicitly from its root.
struct SOrvelTree
{
    // Only the root is owned here. The two lists point at heap cells inside its tree, so they stay
    // valid when the struct is moved but not once the root is gone.
    std::unique_ptr<CBaseGroupLayoutCell> root;
    std::vector<CLeaf*> leaves;
    std::vector<CBaseGroupLayoutCell*> groups; // every cell with children, root included
};

SOrvelTree MakeOrvelNested()
{
    SOrvelTree tree;
    // The width of 1000 is fixed by turning auto width off, while the height is left automatic.
    // The spacing and padding numbers here and below are matched by MakeGtkNested, so change both
    // together.
    auto root = std::make_unique<CGroupLayoutCell>(1000, 0, 2, 2, 2, ELayoutType::Vertical);
    root->SetAutoWidth(false);
    tree.groups.push_back(root.get());
    for (int r = 0; r < kRows; ++r)
    {
        auto* row = new CGroupLayoutCell(0, 0, 1, 1, 2, ELayoutType::Horizontal);
        root->AddChild(row, Flex(1.0), 1);
        tree.groups.push_back(row);
        for (int c = 0; c < kColumns; ++c)
        {
            auto* column = new CGroupLayoutCell(0, 0, 1, 1, 1, ELayoutType::Vertical);
            row->AddChild(column, Flex(1.0), 1);
            tree.groups.push_back(column);
            for (int l = 0; l < kLeaves; ++l)
            {
                // Widths run 6, 7, 8, 9 and start over, so neighbouring leaves differ.
                auto* leaf = new CLeaf(6 + l % 4, 8);
                // Leaves 0, 3, 6 and 9 of each column are flexible, which makes 4 in 10, or 800 of
                // the 2000.
                column->AddChild(leaf, Flex(l % 3 == 0 ? 1.0 : 0.0), 1);
                tree.leaves.push_back(leaf);
            }
        }
    }
    tree.root = std::move(root);
    // The first layout is done here, outside the timed loop, so that the first iteration already
    // works on a placed tree.
    tree.root->Layout(C2DDoublePoint(0.0, 0.0));
    return tree;
}

SOrvelTree MakeOrvelTable()
{
    SOrvelTree tree;
    auto table = std::make_unique<CTableLayoutCell>(1200, 0, 2, 2, 2, 2);
    table->SetAutoWidth(false);
    tree.groups.push_back(table.get());
    for (int r = 0; r < kTableRows; ++r)
    {
        // AddChild is given no row or column number, so the order of calls decides the place:
        // first the row, then its 50 cells from left to right.
        table->AddRow(CTableRowDesc{});
        for (int c = 0; c < kTableColumns; ++c)
        {
            auto* leaf = new CLeaf(10 + c % 5, 12);
            // Columns 0, 5, 10 and so on up to 45 are flexible, ten in all. They are also the
            // narrowest, with a natural width of 10.
            table->AddChild(leaf, Flex(c % 5 == 0 ? 1.0 : 0.0), 1);
            tree.leaves.push_back(leaf);
        }
    }
    tree.root = std::move(table);
    tree.root->Layout(C2DDoublePoint(0.0, 0.0));
    return tree;
}

// The root's width alternates; the layout of the tree follows.
void OrvelResize(benchmark::State& state, SOrvelTree tree, int narrow, int wide)
{
    bool toggle = false;
    for (auto _ : state)
    {
        // The first pass takes the wide value because the tree was built at the narrow one. A
        // nested tree goes 1000, 1100, 1000, so no pass repeats the width before it.
        toggle = !toggle;
        tree.root->SetDefaultWidth(toggle ? wide : narrow);
        tree.root->Layout(C2DDoublePoint(0.0, 0.0));
        // Uses the result, so that the compiler cannot treat it as unneeded.
        benchmark::DoNotOptimize(tree.root->GetContentSize());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.leaves.size()));
}

// Every leaf changes its natural width; every group is measured and placed again.
void OrvelRemeasure(benchmark::State& state, SOrvelTree tree)
{
    bool toggle = false;
    for (auto _ : state)
    {
        // Adding 1 and then taking it away keeps widths from drifting over a long run: a leaf of 6
        // goes to 7 and back to 6.
        toggle = !toggle;
        for (CLeaf* leaf : tree.leaves)
            leaf->SetDefaultWidth(leaf->GetDefaultSize().width + (toggle ? 1 : -1));
        for (CBaseGroupLayoutCell* group : tree.groups)
            group->InvalidateLayout(); // auto layout is off: this only marks it
        // One call from the root follows all the marks, so the whole change is laid out together.
        // The nested tree has 1 + 20 + 200 = 221 marked groups, the table just one.
        tree.root->Layout(C2DDoublePoint(0.0, 0.0));
        benchmark::DoNotOptimize(tree.root->GetContentSize());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.leaves.size()));
}

void BM_OrvelNestedResize(benchmark::State& state)
{
    // The narrow width must equal the one the tree is built with. The tree is made before the
    // timed loop begins.
    OrvelResize(state, MakeOrvelNested(), 1000, 1100);
}

void BM_OrvelNestedRemeasure(benchmark::State& state)
{
    OrvelRemeasure(state, MakeOrvelNested());
}

void BM_OrvelTableResize(benchmark::State& state)
{
    OrvelResize(state, MakeOrvelTable(), 1200, 1300);
}

void BM_OrvelTableRemeasure(benchmark::State& state)
{
    OrvelRemeasure(state, MakeOrvelTable());
}

// ---------------------------------------------------------------------------
// GTK

bool GtkReady()
{
    // The static makes GTK start once for all the benchmarks here; a failed start is remembered
    // too.
    static const bool ready = gtk_init_check(nullptr, nullptr);
    return ready;
}

// The flag picks the axis a flexible leaf grows along: width for the table, height for the leaves
// of a nested column.
GtkWidget* GtkLeaf(int width, int height, bool flexible, bool horizontalFlex)
{
    GtkWidget* leaf = gtk_drawing_area_new();
    gtk_widget_set_size_request(leaf, width, height);
    if (flexible)
    {
        if (horizontalFlex)
            gtk_widget_set_hexpand(leaf, TRUE);
        else
            gtk_widget_set_vexpand(leaf, TRUE);
    }
    return leaf;
}

// The destructor destroys the window, so a copy would destroy it twice; pass this by reference.
// Entry i of widths belongs to entry i of leaves.
struct SGtkTree
{
    GtkWidget* window = nullptr;
    GtkWidget* root = nullptr;
    std::vector<GtkWidget*> leaves;
    std::vector<int> widths;

    ~SGtkTree()
    {
        if (window != nullptr)
            gtk_widget_destroy(window);
    }

    void Finish()
    {
        // The tree needs a toplevel above it, and an offscreen one never appears on the display.
        // Destroying it takes the root and the leaves with it.
        window = gtk_offscreen_window_new();
        gtk_container_add(GTK_CONTAINER(window), root);
        // GTK gives hidden widgets no space, so without this the layout would have nothing to do.
        gtk_widget_show_all(window);
        Allocate(1000);
    }

    void Allocate(int width)
    {
        GtkRequisition minimum;
        GtkRequisition natural;
        // GTK expects a widget to be measured before it is allocated. After a change of leaf
        // sizes, this call is also where the new sizes are worked out.
        gtk_widget_get_preferred_size(root, &minimum, &natural);
        // The width never drops below the minimum. For the fresh table that is 600 for the
        // columns, 98 for the gaps and 4 for the border, 702 in all, so 1000 or 1200 passes
        // unchanged.
        GtkAllocation allocation{0, 0, std::max(width, minimum.width), minimum.height};
        gtk_widget_size_allocate(root, &allocation);
    }
};

void MakeGtkNested(SGtkTree& tree)
{
    tree.root = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_container_set_border_width(GTK_CONTAINER(tree.root), 2);
    for (int r = 0; r < kRows; ++r)
    {
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
        gtk_container_set_border_width(GTK_CONTAINER(row), 1);
        gtk_box_pack_start(GTK_BOX(tree.root), row, TRUE, TRUE, 0);
        for (int c = 0; c < kColumns; ++c)
        {
            GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
            gtk_container_set_border_width(GTK_CONTAINER(column), 1);
            gtk_box_pack_start(GTK_BOX(row), column, TRUE, TRUE, 0);
            for (int l = 0; l < kLeaves; ++l)
            {
                const int width = 6 + l % 4;
                GtkWidget* leaf = GtkLeaf(width, 8, l % 3 == 0, false);
                gtk_box_pack_start(GTK_BOX(column), leaf, l % 3 == 0, l % 3 == 0, 0);
                tree.leaves.push_back(leaf);
                tree.widths.push_back(width);
            }
        }
    }
    tree.Finish();
}

void MakeGtkTable(SGtkTree& tree)
{
    tree.root = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(tree.root), 2);
    gtk_grid_set_column_spacing(GTK_GRID(tree.root), 2);
    gtk_container_set_border_width(GTK_CONTAINER(tree.root), 2);
    for (int r = 0; r < kTableRows; ++r)
    {
        for (int c = 0; c < kTableColumns; ++c)
        {
            const int width = 10 + c % 5;
            // A grid column expands if a cell in it does; here every row marks the same columns.
            GtkWidget* leaf = GtkLeaf(width, 12, c % 5 == 0, true);
            gtk_grid_attach(GTK_GRID(tree.root), leaf, c, r, 1, 1);
            tree.leaves.push_back(leaf);
            tree.widths.push_back(width);
        }
    }
    tree.Finish();
}

void GtkResize(benchmark::State& state, void (*make)(SGtkTree&), int narrow, int wide)
{
    // No widget may be made before GTK has started, so this test comes ahead of the tree.
    if (!GtkReady())
    {
        state.SkipWithError("GTK needs a display (run under xvfb-run)");
        return;
    }
    SGtkTree tree;
    make(tree);
    bool toggle = false;
    for (auto _ : state)
    {
        toggle = !toggle;
        tree.Allocate(toggle ? wide : narrow);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.leaves.size()));
}

void GtkRemeasure(benchmark::State& state, void (*make)(SGtkTree&))
{
    if (!GtkReady())
    {
        state.SkipWithError("GTK needs a display (run under xvfb-run)");
        return;
    }
    SGtkTree tree;
    make(tree);
    bool toggle = false;
    for (auto _ : state)
    {
        toggle = !toggle;
        for (size_t i = 0; i < tree.leaves.size(); ++i)
        {
            tree.widths[i] += toggle ? 1 : -1;
            // Setting a new request also makes GTK drop its cached sizes up to the root, so no
            // separate marking step is needed as in OrvelRemeasure.
            gtk_widget_set_size_request(tree.leaves[i], tree.widths[i], -1);
        }
        // The width stays at 1000, so only the leaf sizes differ between passes.
        tree.Allocate(1000);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree.leaves.size()));
}

void BM_GtkBoxNestedResize(benchmark::State& state)
{
    GtkResize(state, &MakeGtkNested, 1000, 1100);
}

void BM_GtkBoxNestedRemeasure(benchmark::State& state)
{
    GtkRemeasure(state, &MakeGtkNested);
}

void BM_GtkGridTableResize(benchmark::State& state)
{
    GtkResize(state, &MakeGtkTable, 1200, 1300);
}

void BM_GtkGridTableRemeasure(benchmark::State& state)
{
    GtkRemeasure(state, &MakeGtkTable);
}

} // namespace

// Each Orvel figure is followed by its GTK peer.
BENCHMARK(BM_OrvelNestedResize)->Unit(benchmark::kMicrosecond);
// Benchmarks run in the order they are registered, so keep the two of a pair together when adding
// more.
BENCHMARK(BM_GtkBoxNestedResize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrvelNestedRemeasure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GtkBoxNestedRemeasure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrvelTableResize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GtkGridTableResize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrvelTableRemeasure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GtkGridTableRemeasure)->Unit(benchmark::kMicrosecond);
