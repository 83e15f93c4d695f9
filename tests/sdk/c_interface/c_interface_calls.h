/* Every function of the C header, as a call with zero arguments, generated from the header. */
#ifndef C_INTERFACE_CALLS_H
#define C_INTERFACE_CALLS_H

struct c_interface_call {
    const char* name;
    void (*call)(void);
};

extern const struct c_interface_call c_interface_calls[];
extern const int c_interface_call_count;

#endif
