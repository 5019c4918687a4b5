/*
 * Implements a GTK layout manager that gives a container a fixed size and puts each child at a
 * rectangle stored on the child itself. PlaceChild writes that rectangle as object data and queues
 * an allocation of the parent; Allocate then reads it back through PlaceOf. SetSheetSize sets what
 * Measure reports, so the children have no influence on the container's size.
 */
#include "platform/gtk/sheet_layout.h"

#include <algorithm>

namespace norvane::platform::gtk {
namespace {

// GObject casts between this and its parent type, so the parent has to stay the first member.
struct SheetLayout {
  GtkLayoutManager parent;
  int width;
  int height;
};
struct SheetLayoutClass {
  GtkLayoutManagerClass parent;
};

G_DEFINE_TYPE(SheetLayout, norvane_sheet_layout, GTK_TYPE_LAYOUT_MANAGER)

constexpr const char* kPlace = "norvane-place";

void Measure(GtkLayoutManager* manager, GtkWidget*, GtkOrientation orientation, int, int* minimum,
             int* natural, int* minimumBaseline, int* naturalBaseline) {
  auto* self = reinterpret_cast<SheetLayout*>(manager);
  const int size = orientation == GTK_ORIENTATION_HORIZONTAL ? self->width : self->height;
  *minimum = size;
  *natural = size;
  *minimumBaseline = -1;
  *naturalBaseline = -1;
}

void Allocate(GtkLayoutManager*, GtkWidget* widget, int, int, int) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (!gtk_widget_should_layout(child)) continue;
    const PixelRect place = PlaceOf(child);
    // A control never gets less than it needs to draw itself at all; the
    // templates' rectangles are larger than that for every control here.
    int minWidth = 0;
    int minHeight = 0;
    // Width comes first because the height a child needs can depend on it: a place 50 wide for a
    // child that needs 60 becomes 60, and the minimum height is then measured for 60, not 50.
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minWidth, nullptr, nullptr, nullptr);
    const int width = std::max(place.width, minWidth);
    gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, width, &minHeight, nullptr, nullptr,
                       nullptr);
    GtkAllocation a{place.x, place.y, width, std::max(place.height, minHeight)};
    gtk_widget_size_allocate(child, &a, -1);
  }
}

GtkSizeRequestMode RequestMode(GtkLayoutManager*, GtkWidget*) {
  return GTK_SIZE_REQUEST_CONSTANT_SIZE;
}

void norvane_sheet_layout_class_init(SheetLayoutClass* klass) {
  GtkLayoutManagerClass* manager = GTK_LAYOUT_MANAGER_CLASS(klass);
  manager->measure = Measure;
  manager->allocate = Allocate;
  manager->get_request_mode = RequestMode;
}

void norvane_sheet_layout_init(SheetLayout* self) {
  self->width = 0;
  self->height = 0;
}

}  // namespace

GtkLayoutManager* NewSheetLayout() {
  return GTK_LAYOUT_MANAGER(g_object_new(norvane_sheet_layout_get_type(), nullptr));
}

void SetSheetSize(GtkLayoutManager* layout, int width, int height) {
  auto* self = reinterpret_cast<SheetLayout*>(layout);
  if (self->width == width && self->height == height) return;
  self->width = width;
  self->height = height;
  // Without this GTK would go on using the size it measured before.
  gtk_layout_manager_layout_changed(layout);
}

void PlaceChild(GtkWidget* child, const PixelRect& rect) {
  auto* place = static_cast<PixelRect*>(g_object_get_data(G_OBJECT(child), kPlace));
  if (place == nullptr) {
    place = new PixelRect;
    // The child owns the rectangle from here on, and the callback frees it along with the child.
    g_object_set_data_full(G_OBJECT(child), kPlace, place,
                           [](gpointer p) { delete static_cast<PixelRect*>(p); });
  }
  if (place->x == rect.x && place->y == rect.y && place->width == rect.width &&
      place->height == rect.height) {
    return;
  }
  *place = rect;
  // An allocation is enough, as Measure does not depend on the children; a child still without a
  // parent is placed at the first allocation after it gets one.
  if (GtkWidget* parent = gtk_widget_get_parent(child)) gtk_widget_queue_allocate(parent);
}

PixelRect PlaceOf(GtkWidget* child) {
  const auto* place = static_cast<const PixelRect*>(g_object_get_data(G_OBJECT(child), kPlace));
  return place != nullptr ? *place : PixelRect{};
}

}  // namespace norvane::platform::gtk
