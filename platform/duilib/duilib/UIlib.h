// The DuiLib-style window kit: include this one header.
#pragma once

#include "duilib/combo.h"
#include "duilib/containers.h"
#include "duilib/control.h"
#include "duilib/dialog_builder.h"
#include "duilib/edit.h"
#include "duilib/label.h"
#include "duilib/list.h"
#include "duilib/menu.h"
#include "duilib/paint_manager.h"
#include "duilib/render_engine.h"
#include "duilib/resource_manager.h"
#include "duilib/tree.h"
#include "duilib/ui_defs.h"
#include "duilib/win_calls.h"
#include "duilib/window_impl_base.h"
#include "duilib/window_wnd.h"
