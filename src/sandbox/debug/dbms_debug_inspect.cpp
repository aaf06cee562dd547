// dbms_debug_inspect.cpp - DBMS_DEBUG's subprograms that look into a
// stopped program: values (read and assigned), collection indexes, the call
// stack, and the line maps of stored units.
#include "sandbox/debug/dbms_debug_parts.h"

namespace sandbox::debug::pkg {

namespace {

int statusWhenDetached() { return error_communication; }

// GET_VALUE in either form: the place comes from the second argument.
void addGetValue(NativePackage& pkg, const char* placeName, const Type* placeType, VarPlace (*place)(const Val&),
                 const Types& t)
{
    // Registers one GET_VALUE overload; the place function turns the second argument into a
    // VarPlace, so the frame-number and package-handle forms share this body. FORMAT defaults to
    // NULL.
    pkg.addRoutine({kPackage, "GET_VALUE",
                    {in("VARIABLE_NAME", t.str), in(placeName, placeType), out("SCALAR_VALUE", t.str),
                     inDefault("FORMAT", t.str, Val())},
                    t.pls, [place](NativeCall& c) {
                        auto target = attachedTarget(c);
                        std::string value;
                        // The target answers only while it is parked with frames to read;
                        // otherwise withFrames gives error_no_debug_info. With no attached target
                        // the status is error_communication.
                        int status = target ? target->getValue(place(c.args[1]), plsql::toText(c.args[0]),
                                                               plsql::toText(c.args[3]), value)
                                            : statusWhenDetached();
                        // SCALAR_VALUE is set to NULL on any failure, so a stale text from an
                        // earlier call never looks like a result.
                        c.args[2] = status == success ? Val::str(value) : Val();
                        return Val::integer(status);
                    }});
}

// Unlike GET_VALUE, the place is the first argument here, so the body reads args[0] for it and
// args[1] for the assignment text.
void addSetValue(NativePackage& pkg, const char* placeName, const Type* placeType, VarPlace (*place)(const Val&),
                 const Types& t)
{
    pkg.addRoutine({kPackage, "SET_VALUE", {in(placeName, placeType), in("ASSIGNMENT_STATEMENT", t.str)}, t.pls,
                    [place](NativeCall& c) {
                        auto target = attachedTarget(c);
                        if (!target)
                            return Val::integer(statusWhenDetached());
                        return Val::integer(target->setValue(place(c.args[0]), plsql::toText(c.args[1])));
                    }});
}

} // namespace

// Each of GET_VALUE and SET_VALUE gets two overloads, told apart by the type of the place
// parameter: PLS_INTEGER for a frame, PROGRAM_INFO for a package.
void addInspection(NativePackage& pkg, const Types& t)
{
    addGetValue(pkg, "FRAME#", t.pls, framePlace, t);
    addGetValue(pkg, "HANDLE", t.programInfo, packagePlace, t);
    addSetValue(pkg, "FRAME#", t.pls, framePlace, t);
    addSetValue(pkg, "HANDLE", t.programInfo, packagePlace, t);
    pkg.addRoutine({kPackage, "GET_INDEXES",
                    {in("VARNAME", t.str), in("FRAME#", t.pls), in("HANDLE", t.programInfo),
                     out("ENTRIES", t.indexTable)},
                    t.pls, [t](NativeCall& c) {
                        auto target = attachedTarget(c);
                        if (!target)
                            return Val::integer(statusWhenDetached());
                        // A handle that names a package asks for a package variable.
                        VarPlace place = packagePlace(c.args[2]);
                        // An unnamed handle falls back to the frame number in args[1].
                        if (place.package->name.empty())
                            place = framePlace(c.args[1]);
                        std::vector<int64_t> indexes;
                        int status = target->getIndexes(place, plsql::toText(c.args[0]), indexes);
                        std::vector<std::pair<int64_t, Val>> entries;
                        // ENTRIES is renumbered densely from 1 in the order getIndexes gives, e.g.
                        // indexes {5, 9} become ENTRIES(1)=5 and ENTRIES(2)=9.
                        for (size_t i = 0; i < indexes.size(); ++i)
                            entries.emplace_back(static_cast<int64_t>(i) + 1, Val::integer(indexes[i]));
                        // ENTRIES is assigned even when the status is an error, then holding
                        // whatever getIndexes left in the vector.
                        c.args[3] = indexByTable(t.indexTable, std::move(entries));
                        return Val::integer(status);
                    }});
    // The string overload needs no attached target: when there is none, or the backtrace fails,
    // LISTING is overwritten with an empty string rather than left as passed in.
    pkg.addRoutine({kPackage, "PRINT_BACKTRACE", {out("LISTING", t.str, ParamMode::InOut)}, nullptr,
                    [](NativeCall& c) {
                        auto target = attachedTarget(c);
                        std::vector<ProgramInfo> frames;
                        std::string listing;
                        if (target && target->backtrace(frames) == success) {
                            for (size_t i = 0; i < frames.size(); ++i) {
                                const ProgramInfo& f = frames[i];
                                std::string unit = f.name.empty() ? "anonymous block" : f.owner + "." + f.name;
                                listing += std::to_string(i + 1) + ": " + unit + " line " +
                                           std::to_string(f.line.value_or(0)) + "\n";
                            }
                        }
                        c.args[0] = Val::str(listing);
                        return Val();
                    }});
    // The table overload returns the same frames as PROGRAM_INFO records, keyed from 1 in the same
    // order as the listing.
    pkg.addRoutine({kPackage, "PRINT_BACKTRACE", {out("BACKTRACE", t.backtraceTable)}, nullptr, [t](NativeCall& c) {
                        auto target = attachedTarget(c);
                        std::vector<ProgramInfo> frames;
                        std::vector<std::pair<int64_t, Val>> entries;
                        // Entry 1 is the oldest frame, the last the running one.
                        if (target && target->backtrace(frames) == success)
                            for (size_t i = 0; i < frames.size(); ++i)
                                entries.emplace_back(static_cast<int64_t>(i) + 1, programVal(t, frames[i]));
                        // As with the listing, failure yields an empty table, not an error status.
                        c.args[0] = indexByTable(t.backtraceTable, std::move(entries));
                        return Val();
                    }});
    pkg.addRoutine({kPackage, "GET_LINE_MAP",
                    {in("PROGRAM", t.programInfo), out("MAXLINE", t.pls), out("NUMBER_OF_ENTRY_POINTS", t.pls),
                     out("LINEMAP", t.str)},
                    t.pls, [t](NativeCall& c) {
                        // GET_LINE_MAP reads stored source through the session and does not check
                        // for an attached target.
                        ProgramInfo p = programFrom(c.args[0]);
                        plsql::LineMap map = lineMapOf(t, c.session, p);
                        // A unit that is there but does not compile has no
                        // line map; one that is not there is a bad handle.
                        if (map.invalid)
                            return Val::integer(error_no_debug_info);
                        // On either error the three OUT arguments are left untouched.
                        if (!map.found)
                            return Val::integer(error_bad_handle);
                        c.args[1] = Val::integer(map.maxLine);
                        c.args[2] = Val::integer(map.entryPoints);
                        c.args[3] = Val::str(hexBitmap(map));
                        return Val::integer(success);
                    }});
}

} // namespace sandbox::debug::pkg
