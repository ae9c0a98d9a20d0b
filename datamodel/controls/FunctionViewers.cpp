/*
 * Maps axis positions to plot positions through a curve or surface: each input position becomes a
 * value on its axis, the bound function is evaluated there, and the result becomes a position on
 * the output axis. Both viewers leave event forwarding to CFunctionViewerEvents, which keeps one
 * listener list for the axis configurations and one for the bound object. Axis listeners are
 * attached once at construction, while Bind swaps the object's listeners and points the axes at
 * the new descriptions.
 */
#include "datamodel/controls/FunctionViewers.h"

#include "math/functions/Function.h"

#include <algorithm>

namespace Orvel::DataModel::Controls
{

// CFunctionViewerEvents -------------------------------------------------------------

CFunctionViewerEvents::~CFunctionViewerEvents()
{
    // The viewers declare this member after their axis configurations, so it is destroyed first
    // and the configurations' events still exist here. Keep that order of declaration.
    RemoveAll(m_objectListeners);
    RemoveAll(m_axisListeners);
}

void CFunctionViewerEvents::Attach(std::vector<SListener>& list, Core::IEventProvider& event,
                                   Core::ICommand* command)
{
    event.AddListener(command);
    // The event is stored with its command because removal needs both, and the bound object may
    // have changed by then.
    list.push_back({&event, command});
}

void CFunctionViewerEvents::RemoveAll(std::vector<SListener>& list)
{
    for (SListener& listener : list)
        listener.event->RemoveListener(listener.command, true);
    list.clear();
}

void CFunctionViewerEvents::FollowAxis(IParamViewerConfig& config)
{
    using Command = Core::TCommand<CFunctionViewerEvents>;
    Attach(m_axisListeners, config.GetChangedEvent(),
           new Command(this, &CFunctionViewerEvents::OnConfigChanged));
    Attach(m_axisListeners, config.GetZoomChangedEvent(),
           new Command(this, &CFunctionViewerEvents::OnZoomChanged));
}

void CFunctionViewerEvents::FollowObject(Core::IEventProvider& valueChangedEvent,
                                         Core::IEventProvider& captureEvent,
                                         Core::IEventProvider& releaseEvent)
{
    using Command = Core::TCommand<CFunctionViewerEvents>;
    Attach(m_objectListeners, valueChangedEvent, new Command(this, &CFunctionViewerEvents::OnValueChanged));
    Attach(m_objectListeners, captureEvent, new Command(this, &CFunctionViewerEvents::OnCapture));
    Attach(m_objectListeners, releaseEvent, new Command(this, &CFunctionViewerEvents::OnRelease));
}

void CFunctionViewerEvents::ForgetObject()
{
    RemoveAll(m_objectListeners);
}

// CCurveViewer ----------------------------------------------------------------------

CCurveViewer::CCurveViewer(Objects::IConstCaptureCurve* curve)
{
    m_events.FollowAxis(m_x);
    m_events.FollowAxis(m_y);
    Bind(curve);
}

CCurveViewer::~CCurveViewer()
{
    Bind(nullptr);
}

void CCurveViewer::Bind(Objects::IConstCaptureCurve* curve)
{
    // Uses the stored event pointers of the old curve, which must therefore still be alive.
    // Binding the same curve again also passes here, so its listeners are not doubled.
    if (m_curve != nullptr)
        m_events.ForgetObject();
    m_curve = curve;
    if (curve == nullptr)
    {
        m_x.Disconnect();
        m_y.Disconnect();
        return;
    }
    m_events.FollowObject(curve->GetValueChangedEvent(), curve->GetCaptureEvent(), curve->GetReleaseEvent());
    m_x.SetParamInfo(&curve->GetInfo().GetXInfo());
    m_y.SetParamInfo(&curve->GetInfo().GetYInfo());
    // Fired last, so listeners redraw with both axes already on the new descriptions.
    m_events.NotifyChanged();
}

void CCurveViewer::SetVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    m_events.NotifyConfigChanged();
}

double CCurveViewer::GetCurvePosition(double xPosition, bool clamp)
{
    // With plain linear axes, x from 0 to 10 and y from 0 to 100, and a curve x * x, position 0.5
    // gives x = 5, y = 25 and the result 0.25.
    double x = m_x.PositionToValue(xPosition);
    if (m_curve == nullptr)
        return m_y.GetDefaultPosition(true);
    return m_y.ValueToPosition(m_curve->GetValue().Evaluate(x), clamp);
}

void CCurveViewer::GetCurvePositions(const double* xPositions, double* out, std::size_t count, bool clamp)
{
    // The out array holds each stage in turn: x values, then curve values, then y positions. It
    // needs room for count elements, and no other buffer is allocated.
    m_x.PositionsToValues(xPositions, out, count);
    if (m_curve == nullptr)
    {
        std::fill_n(out, count, m_y.GetDefaultPosition(true));
        return;
    }
    const Math::IFunction& curve = m_curve->GetValue();
    for (std::size_t i = 0; i < count; ++i)
        out[i] = curve.Evaluate(out[i]);
    m_y.ValuesToPositions(out, out, count, clamp);
}

void CCurveViewer::ResetPositionsCounts()
{
    m_x.UpdatePositionsCount();
    m_y.UpdatePositionsCount();
}

// CSurfaceViewer --------------------------------------------------------------------

CSurfaceViewer::CSurfaceViewer(Objects::IConstCaptureSurface* surface)
{
    m_events.FollowAxis(m_x);
    m_events.FollowAxis(m_y);
    m_events.FollowAxis(m_z);
    Bind(surface);
}

CSurfaceViewer::~CSurfaceViewer()
{
    // The qualified name makes plain that this class's Bind runs: in a destructor a virtual call
    // would not reach an override in a derived class.
    CSurfaceViewer::Bind(nullptr);
}

void CSurfaceViewer::Bind(Objects::IConstCaptureSurface* surface)
{
    if (m_surface != nullptr)
        m_events.ForgetObject();
    m_surface = surface;
    if (surface == nullptr)
    {
        m_x.Disconnect();
        m_y.Disconnect();
        m_z.Disconnect();
        return;
    }
    m_events.FollowObject(surface->GetValueChangedEvent(), surface->GetCaptureEvent(),
                          surface->GetReleaseEvent());
    m_x.SetParamInfo(&surface->GetInfo().GetXInfo());
    m_y.SetParamInfo(&surface->GetInfo().GetYInfo());
    m_z.SetParamInfo(&surface->GetInfo().GetZInfo());
}

double CSurfaceViewer::GetSurfacePosition(double xPosition, double yPosition, bool clamp)
{
    // Returns a fixed 0 whatever clamp says, whereas the curve viewer falls back to the default
    // position of its output axis.
    if (m_surface == nullptr)
        return 0.0;
    double x = m_x.PositionToValue(xPosition);
    double y = m_y.PositionToValue(yPosition);
    return m_z.ValueToPosition(m_surface->GetValue().Evaluate(x, y), clamp);
}

void CSurfaceViewer::ResetPositionsCounts()
{
    m_x.UpdatePositionsCount();
    m_y.UpdatePositionsCount();
    m_z.UpdatePositionsCount();
}

} // namespace Orvel::DataModel::Controls
